#include "datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvor {

namespace {

QString ExecutableBaseName()
{
    if (QCoreApplication::instance()) {
        const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!base.isEmpty())
            return base;
    }
    return QStringLiteral("kelvor");
}

} // namespace

QString DataFolder()
{
    const QString env = qEnvironmentVariable("KELVOR_DATA_DIR");
    if (!env.isEmpty()) {
        QDir().mkpath(env);
        return QDir(env).absolutePath();
    }
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
            return exeDir;
    }
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!user.isEmpty()) {
        QDir().mkpath(user);
        return user;
    }
    return QDir::currentPath();
}

QString DataFilePath(const QString& suffixOrName)
{
    const QString name = suffixOrName.startsWith(QLatin1Char('.'))
                             ? ExecutableBaseName() + suffixOrName
                             : suffixOrName;
    return QDir(DataFolder()).filePath(name);
}

} // namespace kelvor
