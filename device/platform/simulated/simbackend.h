#pragma once
// A stand-in for the system's HID devices: simulated devices that send
// reports at a chosen rate, can be unplugged and plugged in again, refuse
// reading and writing, or fail reads. Selected for the program by the
// environment variable KELVOR_SIMULATED_PLATFORM:
//   synthetic[,rate=HZ][,seed=N][,replug=SEC][,errors=SEC]
//   FILE[,rate=HZ][,loop=0|1][,replug=SEC][,errors=SEC]
// FILE is a text recording of device lines (the device panel's history).
#include "device/hidbackend.h"
#include "device/platform/simulated/simsource.h"

#include <QObject>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace kelvor {

struct TSimulatedDeviceSpec {
    QString ProductName = QStringLiteral("RERUDERA Zazo");
    THidAttributes Attributes{0x1209, 0x5A5A, 0x0100};
    bool ReadWriteAccess = true;
    quint16 InputReportLength = 64;        // with the report-ID byte; reports are padded with zeros
    double Rate = 100;                     // reports per second; 0: as fast as they are read
    std::shared_ptr<TReportSource> Source; // null: the device never sends anything
};

struct TSimulatedPlatformConfig {
    bool Synthetic = true;
    QString FileName;
    double Rate = 100;
    quint32 Seed = 0; // 0: a different walk every run
    bool Loop = true;
    int ReplugSeconds = 0; // unplug every so many seconds, back one second later
    int ErrorSeconds = 0;  // one read error every so many seconds
};

// Reads the text of KELVOR_SIMULATED_PLATFORM; false with a message on error.
bool ParseSimulatedPlatformConfig(const QString& text, TSimulatedPlatformConfig& config,
                                  QString& error);

class TSimulatedHidBackend : public QObject, public THidBackend {
    Q_OBJECT

public:
    TSimulatedHidBackend();
    ~TSimulatedHidBackend() override;

    // A backend with the platform the configuration describes. When the
    // recording cannot be loaded, error tells why and the backend has no device.
    static std::unique_ptr<TSimulatedHidBackend> FromConfig(const TSimulatedPlatformConfig& config,
                                                            QString& error);

    // Plugs a new device in; returns its id.
    int AddDevice(const TSimulatedDeviceSpec& conf);
    void Unplug(int id);
    // Plugs an unplugged device in again, as a new connection.
    void Plug(int id);
    bool IsPlugged(int id) const;
    // The next count reads of the device fail with the error code.
    void InjectReadErrors(int id, int count, quint32 code);
    // The next count product string requests give nothing (also the listing).
    void FailProductQueries(int id, int count);
    // Reports the device has handed to its readers.
    quint64 ReportsSent(int id) const;
    // Readers of the device open now.
    int OpenReaders(int id) const;
    // Unplugs every so many seconds and plugs in again a second later.
    void StartReplugCycle(int id, int seconds);
    void StartErrorCycle(int id, int seconds);

    QList<THidDeviceInfo> Enumerate() override;
    bool CanOpenReadWrite(const THidDeviceInfo& info) override;
    QString QueryProductString(const THidDeviceInfo& info) override;
    std::unique_ptr<THidReader> OpenReader(const THidDeviceInfo& info, quint32& error) override;
    void Watch(std::function<void()> onChange) override;

    struct TState;

private:
    std::shared_ptr<TState> Find(int id) const;
    std::shared_ptr<TState> FindPath(const QByteArray& path) const;
    void NotifyChange();

    mutable std::mutex FMutex; // the map; readers are opened on reading threads
    std::map<int, std::shared_ptr<TState>> FDevices; // by id: the listing order
    int FNextId = 1;
    std::function<void()> FOnChange;
};

} // namespace kelvor
