#pragma once
// The seam between the HID access layer and the operating system: a backend
// lists HID devices, identifies them, opens them for reading and tells when
// devices come or go. Linux uses hidapi and a udev monitor; the simulated
// platform stands in for a real one in tests, benchmarks and demonstrations.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kelvor {

struct THidAttributes {
    quint16 VendorID = 0;
    quint16 ProductID = 0;
    quint16 VersionNumber = 0;
};

// What the listing tells about one HID device interface; no open is needed.
struct THidDeviceInfo {
    QByteArray Path;     // what the device is opened by
    QByteArray Instance; // identity of this connection of the device: a device
                         // plugged in again gets a new one
    THidAttributes Attributes;
    QString ProductName;           // may be empty
    quint16 InputReportLength = 0; // with the report-ID byte; 0 when unknown
};

// An open device, used by its reading thread only.
class THidReader {
public:
    virtual ~THidReader() = default;
    // Waits up to timeoutMs for one input report and stores it with the report
    // ID in byte 0 (0 for a device without report IDs). Returns the number of
    // bytes stored, 0 when nothing arrived in time, -1 on failure with the
    // system's error code in error.
    virtual int Read(quint8* buffer, int length, int timeoutMs, quint32& error) = 0;
};

class THidBackend {
public:
    virtual ~THidBackend() = default;
    // The present device interfaces, one entry per path, in the system's order.
    virtual QList<THidDeviceInfo> Enumerate() = 0;
    // Whether the device opens for reading and writing now.
    virtual bool CanOpenReadWrite(const THidDeviceInfo& info) = 0;
    // Asks the device for its product string again; empty when that fails.
    virtual QString QueryProductString(const THidDeviceInfo& info) = 0;
    // Opens the device for reading; called on the reading thread. Null with
    // the system's error code when the device cannot be opened.
    virtual std::unique_ptr<THidReader> OpenReader(const THidDeviceInfo& info, quint32& error) = 0;
    // Starts watching for arrival and removal of devices; onChange then runs on
    // the thread that called Watch (the user-interface thread), from its event
    // loop. A backend that cannot watch never calls it.
    virtual void Watch(std::function<void()> onChange) = 0;
};

// The backend the program uses: the simulated platform when the environment
// variable KELVOR_SIMULATED_PLATFORM is set (see platform/simulated), the
// system's HID devices otherwise.
std::unique_ptr<THidBackend> CreateDefaultHidBackend();

// The system's message text for an error code of a backend.
QString SysErrorMessage(quint32 code);

} // namespace kelvor
