#include "linuxbackend.h"

#include "device/platform/linux/hidrawreport.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSet>
#include <QSocketNotifier>
#include <cerrno>
#include <vector>

#if !defined(KELVOR_NO_HIDAPI) && __has_include(<hidapi/hidapi.h>) && __has_include(<libudev.h>)
#define KELVOR_HAVE_HIDAPI 1
#include <hidapi/hidapi.h>
#include <libudev.h>
#else
#define KELVOR_HAVE_HIDAPI 0
#endif

namespace kelvor {

#if KELVOR_HAVE_HIDAPI

// The functions used, resolved at run time so that a system without the
// libraries still runs the program (without devices).
struct TLinuxHidBackend::TApi {
    QLibrary hidLib;
    QLibrary udevLib;
    bool hidOk = false;
    bool udevOk = false;

    decltype(&hid_init) init = nullptr;
    decltype(&hid_exit) exit = nullptr;
    decltype(&hid_enumerate) enumerate = nullptr;
    decltype(&hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&hid_open_path) openPath = nullptr;
    decltype(&hid_close) close = nullptr;
    decltype(&hid_read_timeout) readTimeout = nullptr;

    decltype(&udev_new) udevNew = nullptr;
    decltype(&udev_unref) udevUnref = nullptr;
    decltype(&udev_monitor_new_from_netlink) monitorNew = nullptr;
    decltype(&udev_monitor_filter_add_match_subsystem_devtype) monitorFilter = nullptr;
    decltype(&udev_monitor_enable_receiving) monitorEnable = nullptr;
    decltype(&udev_monitor_get_fd) monitorFd = nullptr;
    decltype(&udev_monitor_receive_device) monitorReceive = nullptr;
    decltype(&udev_monitor_unref) monitorUnref = nullptr;
    decltype(&udev_device_new_from_subsystem_sysname) deviceFromSysname = nullptr;
    decltype(&udev_device_get_syspath) deviceSyspath = nullptr;
    decltype(&udev_device_unref) deviceUnref = nullptr;

    udev* udevCtx = nullptr;
    udev_monitor* monitor = nullptr;

    template <typename F>
    static bool Resolve(QLibrary& lib, const char* name, F& f)
    {
        f = reinterpret_cast<F>(lib.resolve(name));
        return f != nullptr;
    }

    explicit TApi(const TLinuxHidLibraries& names)
    {
        udevLib.setFileName(names.Udev);
        if (!names.Udev.isEmpty() && udevLib.load()) {
            udevOk = Resolve(udevLib, "udev_new", udevNew) &&
                     Resolve(udevLib, "udev_unref", udevUnref) &&
                     Resolve(udevLib, "udev_monitor_new_from_netlink", monitorNew) &&
                     Resolve(udevLib, "udev_monitor_filter_add_match_subsystem_devtype",
                             monitorFilter) &&
                     Resolve(udevLib, "udev_monitor_enable_receiving", monitorEnable) &&
                     Resolve(udevLib, "udev_monitor_get_fd", monitorFd) &&
                     Resolve(udevLib, "udev_monitor_receive_device", monitorReceive) &&
                     Resolve(udevLib, "udev_monitor_unref", monitorUnref) &&
                     Resolve(udevLib, "udev_device_new_from_subsystem_sysname",
                             deviceFromSysname) &&
                     Resolve(udevLib, "udev_device_get_syspath", deviceSyspath) &&
                     Resolve(udevLib, "udev_device_unref", deviceUnref);
            if (udevOk)
                udevCtx = udevNew();
            udevOk = udevOk && udevCtx;
        }
        hidLib.setFileName(names.Hidapi);
        if (!names.Hidapi.isEmpty() && hidLib.load()) {
            hidOk = Resolve(hidLib, "hid_init", init) && Resolve(hidLib, "hid_exit", exit) &&
                    Resolve(hidLib, "hid_enumerate", enumerate) &&
                    Resolve(hidLib, "hid_free_enumeration", freeEnumeration) &&
                    Resolve(hidLib, "hid_open_path", openPath) &&
                    Resolve(hidLib, "hid_close", close) &&
                    Resolve(hidLib, "hid_read_timeout", readTimeout);
            hidOk = hidOk && init() == 0;
        }
    }

    ~TApi()
    {
        if (monitor)
            monitorUnref(monitor);
        if (udevCtx)
            udevUnref(udevCtx);
        if (hidOk)
            exit();
    }

    // The udev path of a hidraw node: it names the HID device with a sequence
    // number that a device plugged in again does not reuse.
    QByteArray Instance(const QByteArray& path) const
    {
        if (!udevOk)
            return path;
        const QByteArray sysname = QFileInfo(QString::fromLocal8Bit(path)).fileName().toLocal8Bit();
        udev_device* dev = deviceFromSysname(udevCtx, "hidraw", sysname.constData());
        if (!dev)
            return path;
        QByteArray syspath(deviceSyspath(dev));
        deviceUnref(dev);
        return syspath.isEmpty() ? path : syspath;
    }
};

class TLinuxHidReader : public THidReader {
public:
    TLinuxHidReader(TLinuxHidBackend* backend, hid_device* dev, bool usesReportIds)
        : FBackend(backend), FDev(dev), FUsesReportIds(usesReportIds), FScratch(4097)
    {
    }
    ~TLinuxHidReader() override
    {
        std::lock_guard lk(FBackend->FMutex);
        FBackend->FApi->close(FDev);
    }

    int Read(quint8* buffer, int length, int timeoutMs, quint32& error) override
    {
        errno = 0;
        const int r = FBackend->FApi->readTimeout(FDev, FScratch.data(), FScratch.size(),
                                                  timeoutMs);
        if (r < 0) {
            // hidapi reports a vanished device (poll hang-up) without errno.
            error = errno != 0 ? static_cast<quint32>(errno) : quint32(ENODEV);
            return -1;
        }
        return NormalizeHidrawReport(FUsesReportIds, FScratch.data(), r, buffer, length);
    }

private:
    TLinuxHidBackend* FBackend;
    hid_device* FDev;
    bool FUsesReportIds;
    std::vector<unsigned char> FScratch;
};

TLinuxHidBackend::TLinuxHidBackend(const TLinuxHidLibraries& names)
    : FApi(std::make_unique<TApi>(names))
{
}

TLinuxHidBackend::~TLinuxHidBackend()
{
    delete FNotifier;
    FNotifier = nullptr;
}

bool TLinuxHidBackend::IsHidapiLoaded() const { return FApi->hidOk; }
bool TLinuxHidBackend::IsUdevLoaded() const { return FApi->udevOk; }

QList<THidDeviceInfo> TLinuxHidBackend::Enumerate()
{
    QList<THidDeviceInfo> out;
    if (!FApi->hidOk)
        return out;
    std::lock_guard lk(FMutex);
    hid_device_info* list = FApi->enumerate(0, 0);
    // hidraw lists a device once per top-level collection, all with one path.
    QSet<QByteArray> seen;
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path)
            continue;
        const QByteArray path(d->path);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        THidDeviceInfo info;
        info.Path = path;
        info.Instance = FApi->Instance(path);
        info.Attributes.VendorID = d->vendor_id;
        info.Attributes.ProductID = d->product_id;
        info.Attributes.VersionNumber = d->release_number;
        if (d->product_string)
            info.ProductName = QString::fromWCharArray(d->product_string);
        out.append(info);
    }
    FApi->freeEnumeration(list);
    return out;
}

bool TLinuxHidBackend::CanOpenReadWrite(const THidDeviceInfo& info)
{
    if (!FApi->hidOk)
        return false;
    std::lock_guard lk(FMutex);
    hid_device* dev = FApi->openPath(info.Path.constData());
    if (!dev)
        return false;
    FApi->close(dev);
    return true;
}

QString TLinuxHidBackend::QueryProductString(const THidDeviceInfo& info)
{
    if (!FApi->hidOk)
        return {};
    std::lock_guard lk(FMutex);
    QString product;
    hid_device_info* list =
        FApi->enumerate(info.Attributes.VendorID, info.Attributes.ProductID);
    for (hid_device_info* d = list; d; d = d->next) {
        if (d->path && info.Path == d->path && d->product_string) {
            product = QString::fromWCharArray(d->product_string);
            break;
        }
    }
    FApi->freeEnumeration(list);
    return product;
}

std::unique_ptr<THidReader> TLinuxHidBackend::OpenReader(const THidDeviceInfo& info,
                                                         quint32& error)
{
    if (!FApi->hidOk) {
        error = ENOSYS;
        return nullptr;
    }
    // Whether reports carry their ID comes from the report descriptor, which
    // sysfs shows to everyone. Without it the device is taken to have none.
    const QString name = QFileInfo(QString::fromLocal8Bit(info.Path)).fileName();
    QFile desc(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(name));
    bool ids = false;
    if (desc.open(QIODevice::ReadOnly))
        ids = HidDescriptorUsesReportIds(desc.readAll());

    std::lock_guard lk(FMutex);
    errno = 0;
    hid_device* dev = FApi->openPath(info.Path.constData());
    if (!dev) {
        error = errno != 0 ? static_cast<quint32>(errno) : quint32(ENODEV);
        return nullptr;
    }
    return std::make_unique<TLinuxHidReader>(this, dev, ids);
}

void TLinuxHidBackend::Watch(std::function<void()> onChange)
{
    FOnChange = std::move(onChange);
    if (FNotifier || !FApi->udevOk)
        return;
    FApi->monitor = FApi->monitorNew(FApi->udevCtx, "udev");
    if (!FApi->monitor)
        return;
    if (FApi->monitorFilter(FApi->monitor, "hidraw", nullptr) < 0 ||
        FApi->monitorEnable(FApi->monitor) < 0) {
        FApi->monitorUnref(FApi->monitor);
        FApi->monitor = nullptr;
        return;
    }
    const int fd = FApi->monitorFd(FApi->monitor);
    if (fd < 0)
        return;
    FNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TLinuxHidBackend::MonitorActivated);
}

void TLinuxHidBackend::MonitorActivated()
{
    // One refresh for all the events waiting: a device arriving brings one per
    // interface.
    while (udev_device* dev = FApi->monitorReceive(FApi->monitor))
        FApi->deviceUnref(dev);
    if (FOnChange)
        FOnChange();
}

#else // without hidapi or libudev headers at build time: no devices

struct TLinuxHidBackend::TApi {};

TLinuxHidBackend::TLinuxHidBackend(const TLinuxHidLibraries&) : FApi(std::make_unique<TApi>()) {}
TLinuxHidBackend::~TLinuxHidBackend() = default;
bool TLinuxHidBackend::IsHidapiLoaded() const { return false; }
bool TLinuxHidBackend::IsUdevLoaded() const { return false; }
QList<THidDeviceInfo> TLinuxHidBackend::Enumerate() { return {}; }
bool TLinuxHidBackend::CanOpenReadWrite(const THidDeviceInfo&) { return false; }
QString TLinuxHidBackend::QueryProductString(const THidDeviceInfo&) { return {}; }
std::unique_ptr<THidReader> TLinuxHidBackend::OpenReader(const THidDeviceInfo&, quint32& error)
{
    error = ENOSYS;
    return nullptr;
}
void TLinuxHidBackend::Watch(std::function<void()> onChange) { FOnChange = std::move(onChange); }
void TLinuxHidBackend::MonitorActivated() {}

#endif

} // namespace kelvor
