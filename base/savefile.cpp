#include "base/savefile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kelvor {

namespace {

QString SystemReason(int AErrno)
{
    return QString::fromLocal8Bit(std::strerror(AErrno));
}

// The device's own text when it has one, else the last system error.
QString ReasonOf(const QSaveFile& AFile, int AErrno)
{
    if (AFile.error() != QFileDevice::NoError && !AFile.errorString().isEmpty())
        return AFile.errorString();
    return SystemReason(AErrno != 0 ? AErrno : EIO);
}

} // namespace

bool WriteAll(QIODevice& ADevice, const QByteArray& ABytes)
{
    qint64 done = 0;
    while (done < ABytes.size()) {
        const qint64 n = ADevice.write(ABytes.constData() + done, ABytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QString WriteFileSafely(const QString& AFileName, const std::function<bool(QIODevice&)>& AWrite,
                        const std::function<void()>& ABeforeReplace)
{
    if (AFileName.isEmpty())
        return SystemReason(ENOENT);
    const bool existed = QFileInfo::exists(AFileName);
    QSaveFile f(AFileName);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly))
        return ReasonOf(f, errno);
    if (!existed && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        const QString reason = ReasonOf(f, errno);
        f.cancelWriting();
        return reason;
    }
    errno = 0;
    if (!AWrite(f) || !f.flush()) {
        const QString reason = ReasonOf(f, errno);
        f.cancelWriting();
        return reason;
    }
    // QSaveFile::commit does not look at the result of its sync, and delayed
    // allocation may report a full disk only there: synced and checked here.
    if (::fsync(f.handle()) != 0) {
        const QString reason = SystemReason(errno);
        f.cancelWriting();
        return reason;
    }
    if (ABeforeReplace)
        ABeforeReplace();
    errno = 0;
    if (!f.commit())
        return ReasonOf(f, errno);
    return {};
}

QString WriteFileSafely(const QString& AFileName, const QByteArray& ABytes,
                        const std::function<void()>& ABeforeReplace)
{
    return WriteFileSafely(
        AFileName, [&ABytes](QIODevice& d) { return WriteAll(d, ABytes); }, ABeforeReplace);
}

} // namespace kelvor
