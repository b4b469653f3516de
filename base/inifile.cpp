#include "base/inifile.h"

#include "base/cp1251.h"
#include "base/savefile.h"

#include <QFile>
#include <QLocale>
#include <algorithm>

namespace kelvor {

TIniFile::TIniFile(const QString& AFileName) : FFileName(AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // An INI file is a few hundred bytes; more is not ours to read, and read()
    // reserves its whole limit first, so the limit is the file size.
    Parse(f.read(std::min<qint64>(f.size(), 1 << 20)));
}

TIniFile TIniFile::FromBytes(const QByteArray& ABytes, const QString& AFileName)
{
    TIniFile ini;
    ini.FFileName = AFileName;
    ini.Parse(ABytes);
    return ini;
}

void TIniFile::Parse(const QByteArray& ABytes)
{
    const QString text = ABytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(ABytes.mid(3))
                                                           : Cp1251ToUnicode(ABytes);
    TSection* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = Find(name);
            if (!current) {
                FSections.append({name, {}});
                current = &FSections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (current && eq > 0)
            current->Values.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

TIniFile::TSection* TIniFile::Find(const QString& ASection)
{
    for (TSection& s : FSections)
        if (s.Name.compare(ASection, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TIniFile::TSection* TIniFile::Find(const QString& ASection) const
{
    return const_cast<TIniFile*>(this)->Find(ASection);
}

const QString* TIniFile::FindValue(const QString& ASection, const QString& AKey) const
{
    if (const TSection* s = Find(ASection))
        for (const auto& [key, value] : s->Values)
            if (key.compare(AKey, Qt::CaseInsensitive) == 0)
                return &value; // the first of duplicates
    return nullptr;
}

bool TIniFile::SectionExists(const QString& ASection) const
{
    return Find(ASection) != nullptr;
}

bool TIniFile::ValueExists(const QString& ASection, const QString& AKey) const
{
    return FindValue(ASection, AKey) != nullptr;
}

QString TIniFile::ReadString(const QString& ASection, const QString& AKey,
                             const QString& ADefault) const
{
    const QString* v = FindValue(ASection, AKey);
    return v ? *v : ADefault;
}

int TIniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const
{
    bool ok = false;
    const int v = ReadString(ASection, AKey).toInt(&ok);
    return ok ? v : ADefault;
}

bool TIniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const
{
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& ASection, const QString& AKey, double ADefault) const
{
    QString text = ReadString(ASection, AKey);
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? v : ADefault;
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue)
{
    TSection* s = Find(ASection);
    if (!s) {
        FSections.append({ASection, {}});
        s = &FSections.last();
    }
    for (auto& [key, value] : s->Values) {
        if (key.compare(AKey, Qt::CaseInsensitive) == 0) {
            value = AValue;
            return;
        }
    }
    s->Values.append({AKey, AValue});
}

void TIniFile::WriteInteger(const QString& ASection, const QString& AKey, int AValue)
{
    WriteString(ASection, AKey, QString::number(AValue));
}

void TIniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue)
{
    WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::Bytes() const
{
    QString text;
    for (const TSection& s : FSections) {
        text += QLatin1Char('[') + s.Name + QStringLiteral("]\r\n");
        for (const auto& [key, value] : s.Values)
            text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
        if (FBlankLine)
            text += QStringLiteral("\r\n");
    }
    // Texts the code page cannot hold are written as UTF-8, with a
    // byte-order mark so that they are recognised.
    return IsCp1251Encodable(text) ? UnicodeToCp1251(text)
                                   : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool TIniFile::UpdateFile(QString* AReason) const
{
    const QString reason = WriteFileSafely(FFileName, Bytes());
    if (AReason)
        *AReason = reason;
    return reason.isEmpty();
}

} // namespace kelvor
