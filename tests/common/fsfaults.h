#pragma once
// Saving under the faults a clinic's machine meets: a full disk and a folder
// the program may not write into. Both hold while the object lives.
#include <QFile>
#include <QString>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvor::test {

// No file of the process may grow beyond ALimit bytes: writes fail with
// EFBIG as they would with ENOSPC on a full disk, at the same places.
class TFullDisk {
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
class TReadOnlyFolder {
public:
    explicit TReadOnlyFolder(const QString& AFolder) : FFolder(AFolder)
    {
        FOldPermissions = QFile::permissions(AFolder);
        FActive =
            QFile::setPermissions(AFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        if (FActive && ::geteuid() == 0)
            FActive = SetOverride(false);
    }
    ~TReadOnlyFolder()
    {
        if (::geteuid() == 0)
            SetOverride(true);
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
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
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

// A small file system of its own (tmpfs) on a folder, for a disk that is
// really full. Mounting needs privileges: Mounted() says whether it worked.
class TSmallFileSystem {
public:
    TSmallFileSystem(const QString& AFolder, int AKiB) : FFolder(QFile::encodeName(AFolder))
    {
        const QByteArray options = "size=" + QByteArray::number(AKiB) + "k,mode=0755";
        FMounted = ::mount("kelvor-test", FFolder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           options.constData()) == 0;
    }
    ~TSmallFileSystem()
    {
        Drain();
        if (FMounted)
            ::umount2(FFolder.constData(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
    bool Mounted() const { return FMounted; }

    // Takes every free block into a file of its own: true once the file
    // system said it is full.
    bool Fill()
    {
        const int fd = ::open(Filler().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        ssize_t n;
        while ((n = ::write(fd, block, sizeof block)) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }
    // Gives the space back.
    void Drain() { ::unlink(Filler().constData()); }

private:
    QByteArray Filler() const { return FFolder + "/.filler"; }

    QByteArray FFolder;
    bool FMounted = false;
};

} // namespace kelvor::test
