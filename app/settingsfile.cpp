#include "settingsfile.h"

#include "base/datafolder.h"
#include "base/clock.h"
#include "core/settings.h"
#include "base/inifile.h"

#include <algorithm>
#include <QFile>
#include <QLocale>

namespace kelvor {

namespace {

QString FloatText(double v)
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'g', 15);
}

} // namespace

TSettingsValues& Settings()
{
    static TSettingsValues values;
    return values;
}

QString SettingsFileName()
{
    return DataFilePath(QStringLiteral(".ini"));
}

void ReadSettingsText(const QByteArray& bytes)
{
    TSettingsValues& s = Settings();
    const TIniFile ini = TIniFile::FromBytes(bytes);
    const QString global = QStringLiteral("GLOBAL");
    // A missing key, or a number that does not parse, keeps the value.
    s.DoctorFIO = ini.ReadString(global, QStringLiteral("DoctorFIO"), s.DoctorFIO);
    s.PacientFIO = ini.ReadString(global, QStringLiteral("PacientFIO"), s.PacientFIO);
    s.Birthday = ini.ReadFloat(global, QStringLiteral("Birthday"), s.Birthday);
    s.FootLength = ini.ReadInteger(global, QStringLiteral("FootLength"), s.FootLength);
    LineA = ini.ReadInteger(global, QStringLiteral("OffsetA"), LineA);
    NormalizeZero = ini.ReadInteger(global, QStringLiteral("ZeroMode"), NormalizeZero);
}

bool LoadSettings(const QString& AFileName)
{
    const QString name = AFileName.isEmpty() ? SettingsFileName() : AFileName;
    QFile f(name);
    if (!f.exists())
        return false;
    Settings().Birthday = Now();
    // A settings file is a few hundred bytes; more is not ours to read, and
    // read() reserves its whole limit first, so the limit is the file size.
    if (f.open(QIODevice::ReadOnly))
        ReadSettingsText(f.read(std::min<qint64>(f.size(), 1 << 20)));
    return true;
}

bool SaveSettings(const QString& AFileName)
{
    const QString name = AFileName.isEmpty() ? SettingsFileName() : AFileName;
    const TSettingsValues& s = Settings();
    const QString global = QStringLiteral("GLOBAL");
    TIniFile ini = TIniFile::FromBytes(QByteArray(), name);
    ini.SetBlankLineAfterSection(false);
    ini.WriteString(global, QStringLiteral("DoctorFIO"), s.DoctorFIO);
    ini.WriteString(global, QStringLiteral("PacientFIO"), s.PacientFIO);
    ini.WriteString(global, QStringLiteral("Birthday"), FloatText(s.Birthday));
    ini.WriteInteger(global, QStringLiteral("FootLength"), s.FootLength);
    ini.WriteInteger(global, QStringLiteral("OffsetA"), LineA);
    ini.WriteInteger(global, QStringLiteral("ZeroMode"), NormalizeZero);
    // A read-only file is replaced all the same: the new file takes its place.
    QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner);
    return ini.UpdateFile();
}

} // namespace kelvor
