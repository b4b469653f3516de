#include "settingsfile.h"

#include "app/datafolder.h"
#include "core/clock.h"
#include "core/settings.h"
#include "i18n/cp1251.h"

#include <algorithm>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>
#include <unistd.h>

namespace kelvor {

namespace {

// Texts the code page cannot hold are written as UTF-8 (with a byte-order
// mark so it is recognised); older files are read as Windows-1251.
QString DecodeIni(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return Cp1251ToUnicode(bytes);
}

// Both separators are accepted, so the file survives a change of locale.
bool ParseFloat(QString text, double& value)
{
    text = text.trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok)
        value = v;
    return ok;
}

bool ParseInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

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

QString SettingsFileName() { return DataFilePath(QStringLiteral(".ini")); }

void ReadSettingsText(const QByteArray& bytes)
{
    TSettingsValues& s = Settings();
    const QString text = DecodeIni(bytes);
    bool inGlobal = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGlobal = line.mid(1, line.size() - 2).trimmed().compare(
                           QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGlobal || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        auto is = [&key](const char* k) {
            return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
        };
        if (is("DoctorFIO"))
            s.DoctorFIO = value;
        else if (is("PacientFIO"))
            s.PacientFIO = value;
        else if (is("Birthday"))
            ParseFloat(value, s.Birthday);
        else if (is("FootLength"))
            ParseInt(value, s.FootLength);
        else if (is("OffsetA"))
            ParseInt(value, LineA);
        else if (is("ZeroMode"))
            ParseInt(value, NormalizeZero);
    }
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
    QString text = QStringLiteral("[GLOBAL]\r\n");
    text += QStringLiteral("DoctorFIO=") + s.DoctorFIO + QStringLiteral("\r\n");
    text += QStringLiteral("PacientFIO=") + s.PacientFIO + QStringLiteral("\r\n");
    text += QStringLiteral("Birthday=") + FloatText(s.Birthday) + QStringLiteral("\r\n");
    text += QStringLiteral("FootLength=") + QString::number(s.FootLength) + QStringLiteral("\r\n");
    text += QStringLiteral("OffsetA=") + QString::number(LineA) + QStringLiteral("\r\n");
    text += QStringLiteral("ZeroMode=") + QString::number(NormalizeZero) + QStringLiteral("\r\n");
    const QByteArray bytes = IsCp1251Encodable(text)
                                 ? UnicodeToCp1251(text)
                                 : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // A read-only file is replaced all the same: the new file takes its place.
    QFile::setPermissions(name, QFile::permissions(name) | QFileDevice::WriteOwner);
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0)
        return false;
    return f.commit();
}

} // namespace kelvor
