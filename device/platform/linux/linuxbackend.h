#pragma once
// HID devices of a Linux system through hidapi (hidraw) and a udev monitor.
// Both libraries are loaded when the backend is created; without them, or
// without permission to the hidraw nodes, the backend simply finds no
// readable devices.
#include "device/hidbackend.h"

#include <QObject>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace kelvor {

// The shared libraries the backend loads (tests name missing ones).
struct TLinuxHidLibraries {
    QString Hidapi = QStringLiteral("libhidapi-hidraw.so.0");
    QString Udev = QStringLiteral("libudev.so.1");
};

class TLinuxHidBackend : public QObject, public THidBackend {
    Q_OBJECT

public:
    explicit TLinuxHidBackend(const TLinuxHidLibraries& names = TLinuxHidLibraries());
    ~TLinuxHidBackend() override;

    bool IsHidapiLoaded() const;
    bool IsUdevLoaded() const;
    // Whether the udev monitor is watching for arrival and removal.
    bool IsWatching() const { return FNotifier != nullptr; }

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
