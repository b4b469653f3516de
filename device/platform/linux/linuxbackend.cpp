#include "linuxbackend.h"

#include "device/platform/linux/hidrawreport.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <cerrno>
#include <vector>

#include <hidapi/hidapi.h>
#include <libudev.h>

namespace kelvor {

// The process's hidapi and udev contexts.
struct TLinuxHidBackend::TApi {
    bool hidOk = false;
    bool udevOk = false;
    udev* udevCtx = nullptr;
    udev_monitor* monitor = nullptr;

    TApi()
    {
        udevCtx = udev_new();
        udevOk = udevCtx != nullptr;
        hidOk = hid_init() == 0;
    }

    ~TApi()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (udevCtx)
            udev_unref(udevCtx);
        if (hidOk)
            hid_exit();
    }

    // The udev path of a hidraw node: it names the HID device with a sequence
    // number that a device plugged in again does not reuse.
    QByteArray Instance(const QByteArray& path) const
    {
        if (!udevOk)
            return path;
        const QByteArray sysname = QFileInfo(QString::fromLocal8Bit(path)).fileName().toLocal8Bit();
        udev_device* dev =
            udev_device_new_from_subsystem_sysname(udevCtx, "hidraw", sysname.constData());
        if (!dev)
            return path;
        QByteArray syspath(udev_device_get_syspath(dev));
        udev_device_unref(dev);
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
        hid_close(FDev);
    }

    int Read(quint8* buffer, int length, int timeoutMs, quint32& error) override
    {
        errno = 0;
        const int r = hid_read_timeout(FDev, FScratch.data(), FScratch.size(), timeoutMs);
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

TLinuxHidBackend::TLinuxHidBackend() : FApi(std::make_unique<TApi>()) {}

TLinuxHidBackend::~TLinuxHidBackend()
{
    delete FNotifier;
    FNotifier = nullptr;
}

bool TLinuxHidBackend::IsHidapiLoaded() const
{
    return FApi->hidOk;
}
bool TLinuxHidBackend::IsUdevLoaded() const
{
    return FApi->udevOk;
}

QList<THidDeviceInfo> TLinuxHidBackend::Enumerate()
{
    QList<THidDeviceInfo> out;
    if (!FApi->hidOk)
        return out;
    std::lock_guard lk(FMutex);
    hid_device_info* list = hid_enumerate(0, 0);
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
    hid_free_enumeration(list);
    return out;
}

bool TLinuxHidBackend::CanOpenReadWrite(const THidDeviceInfo& info)
{
    if (!FApi->hidOk)
        return false;
    std::lock_guard lk(FMutex);
    hid_device* dev = hid_open_path(info.Path.constData());
    if (!dev)
        return false;
    hid_close(dev);
    return true;
}

QString TLinuxHidBackend::QueryProductString(const THidDeviceInfo& info)
{
    if (!FApi->hidOk)
        return {};
    std::lock_guard lk(FMutex);
    QString product;
    hid_device_info* list = hid_enumerate(info.Attributes.VendorID, info.Attributes.ProductID);
    for (hid_device_info* d = list; d; d = d->next) {
        if (d->path && info.Path == d->path && d->product_string) {
            product = QString::fromWCharArray(d->product_string);
            break;
        }
    }
    hid_free_enumeration(list);
    return product;
}

std::unique_ptr<THidReader> TLinuxHidBackend::OpenReader(const THidDeviceInfo& info, quint32& error)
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
    hid_device* dev = hid_open_path(info.Path.constData());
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
    FApi->monitor = udev_monitor_new_from_netlink(FApi->udevCtx, "udev");
    if (!FApi->monitor)
        return;
    if (udev_monitor_filter_add_match_subsystem_devtype(FApi->monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(FApi->monitor) < 0) {
        udev_monitor_unref(FApi->monitor);
        FApi->monitor = nullptr;
        return;
    }
    const int fd = udev_monitor_get_fd(FApi->monitor);
    if (fd < 0)
        return;
    FNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TLinuxHidBackend::MonitorActivated);
}

void TLinuxHidBackend::MonitorActivated()
{
    // One refresh for all the events waiting: a device arriving brings one per
    // interface.
    while (udev_device* dev = udev_monitor_receive_device(FApi->monitor))
        udev_device_unref(dev);
    if (FOnChange)
        FOnChange();
}

} // namespace kelvor
