#pragma once
// Saving under the faults a clinic's machine meets: a full disk and a folder
// the program may not write into. Both hold while the object lives.
#include <QFile>
#include <QString>
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvor::test
{

// No file of the process may grow beyond ALimit bytes: writes fail with
// EFBIG as they would with ENOSPC on a full disk, at the same places.
class TFullDisk
{
public:
    explicit TFullDisk(rlim_t ALimit = 0)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit lim = FOld;
        lim.rlim_cur = ALimit;
        FActive = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~TFullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    bool Active() const { return FActive; }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = SIG_DFL;
    bool FActive = false;
};

// The folder loses its write permission. Root would write all the same, so
// the calling thread also gives up the capabilities that override file
// permissions (they stay permitted and come back afterwards).
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString& AFolder) : FFolder(AFolder)
    {
        FOldPermissions = QFile::permissions(AFolder);
        FActive = QFile::setPermissions(AFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadGroup |
                                                     QFileDevice::ExeGroup);
        if (FActive && ::geteuid() == 0)
            FActive = SetOverride(false);
    }
    ~TReadOnlyFolder()
    {
        if (::geteuid() == 0) SetOverride(true);
        QFile::setPermissions(FFolder, FOldPermissions);
    }
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;
    bool Active() const { return FActive; }

private:
    static bool SetOverride(bool AOn)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0) return false;
        const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (AOn)
            data[0].effective |= bits & data[0].permitted;
        else
            data[0].effective &= ~bits;
        return ::syscall(SYS_capset, &header, data) == 0;
    }

    QString FFolder;
    QFileDevice::Permissions FOldPermissions;
    bool FActive = false;
};

} // namespace kelvor::test
