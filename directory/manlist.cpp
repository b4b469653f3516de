#include "manlist.h"

#include "base/datafolder.h"
#include "base/datetime.h"
#include "persist/errors.h"
#include "persist/floattext.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace kelvor {

KELVOR_DEFINE_ITEM_CLASS(TManItem, TBaseListItem)
KELVOR_DEFINE_ITEM_CLASS(TManList, TBaseList)

namespace {

const QDate kDayZero(1899, 12, 30);
const QByteArray kIsDoctor = QByteArrayLiteral("IsDoctor");
const QByteArray kFootLength = QByteArrayLiteral("FootLength");
const QByteArray kBirthday = QByteArrayLiteral("Birthday");
const QByteArray kOne = QByteArrayLiteral("1");
const QByteArray kZero = QByteArrayLiteral("0");

} // namespace

void RegisterManClasses()
{
    RegisterXMLClass(QString(), &TManItem::ClassInfo);
    RegisterXMLClass(QString(), &TManList::ClassInfo);
}

QString ManListFileName()
{
    return DataFilePath(QStringLiteral(".xml"));
}

QDate ManDateToQt(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e8)
        return QDate();
    return kDayZero.addDays(static_cast<qint64>(std::trunc(value)));
}

TDateTime ManDateFromQt(const QDate& date)
{
    return date.isValid() ? static_cast<TDateTime>(kDayZero.daysTo(date)) : 0;
}

// ---- TManItem

void TManItem::SetFootLength(int length)
{
    if (FFootLength == length)
        return;
    FFootLength = length;
    DoChange();
}

void TManItem::SetBirthday(TDateTime birthday)
{
    if (!std::isfinite(birthday))
        birthday = 0;
    if (FBirthday == birthday)
        return;
    FBirthday = birthday;
    DoChange();
}

bool TManItem::SaveToXML(TXMLNode* node)
{
    const bool result = TBaseListItem::SaveToXML(node);
    if (result) {
        node->SetAttrValue(kIsDoctor, FIsDoctor ? kOne : kZero);
        node->SetAttrValue(kFootLength, QByteArray::number(FFootLength));
        node->SetAttrValue(kBirthday, FloatToText(FBirthday));
    }
    return result;
}

bool TManItem::LoadFromXML(TXMLNode* node)
{
    const bool result = TBaseListItem::LoadFromXML(node);
    if (result) {
        FIsDoctor = AttrInt(node, kIsDoctor) != 0;
        FFootLength = AttrInt(node, kFootLength);
        const TXMLValue birthday = node->AttrValue(kBirthday);
        double value = 0;
        if (birthday.IsNull() || !TextToFloat(birthday.ToText8(), value))
            throw EConvertError("'" + birthday.ToString().toStdString() +
                                "' is not a valid floating point value");
        FBirthday = value;
    }
    return result;
}

// ---- TManList

TManList::TManList(TBaseItem* owner) : TBaseList(owner)
{
    static const bool registered = (RegisterManClasses(), true);
    Q_UNUSED(registered);
}

TManItem* TManList::GetItem(int index) const
{
    TBaseItem* item = BaseItems(index);
    return item->ClassType()->InheritsFrom(&TManItem::ClassInfo) ? static_cast<TManItem*>(item)
                                                                 : nullptr;
}

void TManList::Find(const QString& text, bool doctor, TDateTime birthday, int* sameDay,
                    int* anyDay) const
{
    *sameDay = -1;
    if (anyDay)
        *anyDay = -1;
    // Equal ignoring letter case means equal when case-folded: the hash
    // rejects almost every other name before they are compared.
    const size_t key = qHash(text.toCaseFolded());
    const bool everyDay = birthday < 100;
    const double day = std::trunc(birthday);
    // The entries lie all over memory: fetching those a few places ahead
    // while one is compared keeps the scan from waiting for each in turn.
    // The key is read first, at the start of the entry; the rest only for
    // the few entries with the same key.
    constexpr qsizetype kAhead = 8;
    const qsizetype n = FList.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(FList.at(i + kAhead));
        const TBaseItem* item = FList.at(i);
        if (item->TextKey() != key || !item->ClassType()->InheritsFrom(&TManItem::ClassInfo))
            continue;
        const auto* man = static_cast<const TManItem*>(item);
        if (man->FIsDoctor != doctor || man->ReadText().compare(text, Qt::CaseInsensitive) != 0)
            continue;
        if (anyDay && *anyDay < 0)
            *anyDay = static_cast<int>(i);
        if (everyDay || std::trunc(man->FBirthday) == day) {
            *sameDay = static_cast<int>(i);
            return;
        }
    }
}

int TManList::IndexOf(const QString& text, bool doctor, TDateTime birthday) const
{
    int found = -1;
    Find(text, doctor, birthday, &found, nullptr);
    return found;
}

int TManList::Add(const QString& text, bool doctor, TDateTime birthday)
{
    // An empty name would show as the class name, and a new one be added
    // every time.
    if (text.trimmed().isEmpty())
        return -1;
    int found = -1, sameName = -1;
    Find(text, doctor, birthday, &found, &sameName);
    if (found >= 0)
        return found;
    QString newText = text;
    if (birthday > 0 && sameName >= 0)
        newText += QLatin1Char(' ') + DateText(ManDateToQt(birthday));
    const int index = AddName(QString(), &TManItem::ClassInfo);
    TManItem* item = GetItem(index);
    item->WriteText(newText);
    item->FIsDoctor = doctor;
    item->FFootLength = 0;
    item->FBirthday = birthday > 1000 ? birthday : 0;
    return index;
}

bool TManList::GetManList(bool doctor, TStringItems* strings) const
{
    if (!strings)
        return false;
    for (TBaseItem* item : FList) {
        if (!item->ClassType()->InheritsFrom(&TManItem::ClassInfo))
            continue;
        auto* man = static_cast<TManItem*>(item);
        if (man->FIsDoctor == doctor)
            strings->append({man->ReadText(), man});
    }
    return true;
}

} // namespace kelvor
