#include "clisettings.h"

#include "app/settingsfile.h"
#include "base/datafolder.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kelvor::cli {

namespace {

QString gFileUsed;
QString gFileLooked;

} // namespace

QString ProgramDataFolder()
{
    const QString env = qEnvironmentVariable("KELVOR_DATA_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    // An installed copy keeps the program's files where the program does: in
    // the per-user folder, never beside the system's binaries.
    if (!PackageDataFolder().isEmpty())
        return DataFolder();
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& dir : {here.path(), here.filePath(QStringLiteral("../kelvor"))}) {
        const QFileInfo exe(QDir(dir).filePath(QStringLiteral("kelvor")));
        if (exe.isFile() && exe.isExecutable() && QFileInfo(dir).isWritable())
            return QDir(dir).absolutePath();
    }
    // The program's per-user folder is named after the program.
    const QString own = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("kelvor"));
    const QString user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(own);
    return user.isEmpty() ? QDir::currentPath() : user;
}

QString ProgramSettingsFile()
{
    return QDir(ProgramDataFolder()).filePath(QStringLiteral("kelvor.ini"));
}

bool LoadProgramSettings(const QString& AFile)
{
    gFileLooked = AFile.isEmpty() ? ProgramSettingsFile() : AFile;
    gFileUsed.clear();
    if (!QFileInfo(gFileLooked).isFile() || !LoadSettings(gFileLooked))
        return false;
    gFileUsed = gFileLooked;
    return true;
}

QString SettingsFileUsed()
{
    return gFileUsed;
}

QString SettingsUsed(const QStringList& AOverridden)
{
    auto from = [&](const QString& name, bool inFile) {
        if (AOverridden.contains(name))
            return QStringLiteral("option");
        return inFile && !gFileUsed.isEmpty() ? QStringLiteral("settings file")
                                              : QStringLiteral("built in");
    };
    const QString lineA = QStringLiteral("line A");
    const QString zero = QStringLiteral("zero mode");
    const QString half = QStringLiteral("half field");
    QString text = gFileUsed.isEmpty() ? QStringLiteral("no settings file (looked for %1)")
                                             .arg(QDir::toNativeSeparators(gFileLooked))
                                       : QDir::toNativeSeparators(gFileUsed);
    text += QStringLiteral(": %1 %2 mm (%3), %4 %5 (%6), %7 %8 mm (%9)")
                .arg(lineA)
                .arg(LineA)
                .arg(from(lineA, true))
                .arg(zero)
                .arg(NormalizeZero)
                .arg(from(zero, true))
                .arg(half)
                .arg(HalfFieldX)
                .arg(from(half, false));
    return text;
}

} // namespace kelvor::cli
