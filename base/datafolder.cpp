#include "datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef KELVOR_PACKAGE_DATA_FROM_BIN
#define KELVOR_PACKAGE_DATA_FROM_BIN "../share/kelvor"
#endif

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

QString FileName(const QString& suffixOrName)
{
    return suffixOrName.startsWith(QLatin1Char('.')) ? ExecutableBaseName() + suffixOrName
                                                     : suffixOrName;
}

// The per-user folder holds patient data: made for its owner alone. Its
// parents are made as usual; a folder that exists keeps its permissions.
QString UserDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = QDir(base).filePath(QStringLiteral("kelvor"));
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(base);
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

} // namespace

QString PackageDataFolder()
{
    if (!QCoreApplication::instance())
        return QString();
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty())
        return QString();
    const QString folder =
        QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral(KELVOR_PACKAGE_DATA_FROM_BIN)));
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString DataFolder()
{
    const QString env = qEnvironmentVariable("KELVOR_DATA_DIR");
    if (!env.isEmpty()) {
        QDir().mkpath(env);
        return QDir(env).absolutePath();
    }
    if (QCoreApplication::instance() && PackageDataFolder().isEmpty()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
            return exeDir;
    }
    const QString user = UserDataFolder();
    if (!user.isEmpty())
        return user;
    return QDir::currentPath();
}

QString DataFilePath(const QString& suffixOrName)
{
    return QDir(DataFolder()).filePath(FileName(suffixOrName));
}

QString ReadDataFilePath(const QString& suffixOrName)
{
    const QString own = DataFilePath(suffixOrName);
    if (QFileInfo::exists(own) || !qEnvironmentVariableIsEmpty("KELVOR_DATA_DIR"))
        return own;
    const QString package = PackageDataFolder();
    if (package.isEmpty())
        return own;
    const QString shipped = QDir(package).filePath(FileName(suffixOrName));
    return QFileInfo::exists(shipped) ? shipped : own;
}

} // namespace kelvor
