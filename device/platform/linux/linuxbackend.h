#pragma once
// HID devices of a Linux system through hidapi (hidraw) and a udev monitor.
// Without permission to the hidraw nodes the backend simply finds no readable
// devices.
#include "device/hidbackend.h"

#include <QObject>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace kelvor {

class TLinuxHidBackend : public QObject, public THidBackend {
    Q_OBJECT

public:
    TLinuxHidBackend();
    ~TLinuxHidBackend() override;

    bool IsHidapiLoaded() const;
    bool IsUdevLoaded() const;

    QList<THidDeviceInfo> Enumerate() override;
    bool CanOpenReadWrite(const THidDeviceInfo& info) override;
    QString QueryProductString(const THidDeviceInfo& info) override;
    std::unique_ptr<THidReader> OpenReader(const THidDeviceInfo& info, quint32& error) override;
    void Watch(std::function<void()> onChange) override;

    struct TApi;

private:
    friend class TLinuxHidReader;
    void MonitorActivated();

    std::unique_ptr<TApi> FApi;
    // hidapi keeps a process-wide error text that opening and listing write:
    // those calls are made one at a time.
    std::mutex FMutex;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FOnChange;
};

} // namespace kelvor
