#include "txlang.h"

#include "base/datafolder.h"
#include "base/cp1251.h"
#include "base/text8.h"

#include <QFile>

#include <stdexcept>
#include <string>

namespace kelvor {

QString CurrentLanguage = QStringLiteral("Russian");
TxLang* GlobalLang = nullptr;

namespace {

const QString kRussian = QStringLiteral("Russian");
const QString kEnglish = QStringLiteral("English");

[[noreturn]] void IndexError(qsizetype index)
{
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

// Frees GlobalLang at the end of the run.
struct TGlobalLangOwner {
    ~TGlobalLangOwner() { delete GlobalLang; }
} gGlobalLangOwner;

} // namespace

TxLang::TxLang() = default;

TxLang::~TxLang()
{
    Clear();
    if (GlobalLang == this)
        GlobalLang = nullptr;
}

QString TxLang::NormalizeName(const QString& name)
{
    QString n = name.trimmed();
    for (QChar& c : n)
        if (c.unicode() < '0' || c.unicode() > 'z')
            c = QLatin1Char('_');
    return n;
}

QString TxLang::FileName() const
{
    return FFileName.isEmpty() ? DataFilePath(QStringLiteral(".lng")) : FFileName;
}

PxLangItem TxLang::GetItem(int index) const
{
    if (index < 0 || index >= FList.size())
        IndexError(index);
    return FList.at(index);
}

int TxLang::IndexOf(const QString& name) const
{
    const QString n = NormalizeName(name);
    for (qsizetype i = 0; i < FList.size(); ++i)
        if (FList.at(i)->FName.compare(n, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TxLang::IndexOfSection(const QString& section) const
{
    const QString s = section.trimmed();
    for (qsizetype i = 0; i < FSections.size(); ++i)
        if (FSections.at(i).trimmed().compare(s, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TxLang::AddSection(const QString& section)
{
    const int existing = IndexOfSection(section);
    if (existing >= 0)
        return existing;
    FSections.append(section);
    for (TxLangItem* item : std::as_const(FList))
        while (item->FValues.size() < FSections.size())
            item->FValues.append(QString());
    return static_cast<int>(FSections.size() - 1);
}

int TxLang::Add(const QString& name, const QString& text, const QString& section)
{
    QString sectionName = section.trimmed();
    if (sectionName.isEmpty())
        sectionName = FSection;
    if (sectionName.isEmpty())
        sectionName = kRussian;
    sectionName = NormalizeName(sectionName);

    int index = IndexOf(name);
    if (index < 0) {
        FList.append(new TxLangItem{NormalizeName(name), text, {}});
        index = static_cast<int>(FList.size() - 1);
    }
    const int s = AddSection(sectionName);
    TxLangItem* item = FList.at(index);
    while (item->FValues.size() <= s)
        item->FValues.append(QString());
    item->FValues[s] = text;
    return index;
}

void TxLang::Delete(int index)
{
    if (index < 0 || index >= FList.size())
        IndexError(index);
    delete FList.takeAt(index);
}

void TxLang::Clear()
{
    for (qsizetype i = FList.size() - 1; i >= 0; --i)
        Delete(static_cast<int>(i));
}

bool TxLang::LoadFromFile(const QString& fileName, const QString& section)
{
    QString name = fileName;
    if (name.isEmpty() || !QFile::exists(name))
        name = FileName();
    QFile file(name);
    if (!QFile::exists(name) || !file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromData(file.readAll(), section);
}

bool TxLang::LoadFromData(const QByteArray& data, const QString& section)
{
    Clear();
    const QString wanted = section.trimmed();
    bool inSection = false;
    bool taken = false;
    QString sectionName;
    qsizetype pos = 0;
    while (pos < data.size()) {
        // Lines end at CR, LF or CR LF.
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView line = TrimBlanks8(QByteArrayView(data).sliced(pos, end - pos));
        pos = end;
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n')
            ++pos;

        if (line.isEmpty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            sectionName = Cp1251ToUnicode(TrimBlanks8(line.sliced(1, line.size() - 2)));
            inSection = true;
            taken = wanted.isEmpty() || sectionName.compare(wanted, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || !taken)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString entry = Cp1251ToUnicode(TrimBlanks8(line.first(eq)));
        const QString value = Utf8OrCp1251ToUnicode(TrimBlanks8(line.sliced(eq + 1)));
        Add(entry, value, sectionName);
    }
    return true;
}

QString TxLang::GetValue(const QString& name, const QString& section, const QString& fallback) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return fallback;
    int s = IndexOfSection(section);
    if (s < 0)
        s = IndexOfSection(CurrentLanguage);
    if (s < 0)
        s = IndexOfSection(kEnglish);
    const TxLangItem* item = FList.at(index);
    QString text = s >= 0 && s < item->FValues.size() ? item->FValues.at(s) : QString();
    if (text.isEmpty())
        text = fallback.isEmpty() ? item->FText : fallback;
    if (!text.isEmpty())
        text.replace(QLatin1String("||"), QLatin1String("\r\n"));
    return text;
}

TxLang* GetGlobalLang(bool create)
{
    if (!GlobalLang && create)
        GlobalLang = new TxLang;
    return GlobalLang;
}

} // namespace kelvor
