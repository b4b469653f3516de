#include "manlist.h"

#include "app/datafolder.h"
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
        node->SetAttrValue("IsDoctor", FIsDoctor ? QByteArray("1") : QByteArray("0"));
        node->SetAttrValue("FootLength", QByteArray::number(FFootLength));
        node->SetAttrValue("Birthday", FloatToText(FBirthday));
    }
    return result;
}

bool TManItem::LoadFromXML(TXMLNode* node)
{
    const bool result = TBaseListItem::LoadFromXML(node);
    if (result) {
        FIsDoctor = AttrInt(node, "IsDoctor") != 0;
        FFootLength = AttrInt(node, "FootLength");
        const TXMLValue birthday = node->AttrValue("Birthday");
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

int TManList::IndexOf(const QString& text, bool doctor, TDateTime birthday) const
{
    const bool sameDay = birthday >= 100;
    const double day = std::trunc(birthday);
    for (qsizetype i = 0; i < FList.size(); ++i) {
        const TBaseItem* item = FList.at(i);
        if (!item->ClassType()->InheritsFrom(&TManItem::ClassInfo))
            continue;
        const auto* man = static_cast<const TManItem*>(item);
        if (man->FIsDoctor != doctor)
            continue;
        // Case folding keeps the length: most names are rejected by it.
        const QString manText = man->FText.isEmpty() ? man->ReadText() : man->FText;
        if (manText.size() != text.size() || manText.compare(text, Qt::CaseInsensitive) != 0)
            continue;
        if (sameDay && std::trunc(man->FBirthday) != day)
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

int TManList::Add(const QString& text, bool doctor, TDateTime birthday)
{
    // An empty name would show as the class name, and a new one be added
    // every time.
    if (text.trimmed().isEmpty())
        return -1;
    const int found = IndexOf(text, doctor, birthday);
    if (found >= 0)
        return found;
    QString newText = text;
    if (birthday > 0 && IndexOf(text, doctor, 0) >= 0)
        newText += QLatin1Char(' ') + QLocale().toString(ManDateToQt(birthday),
                                                        QLocale::ShortFormat);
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
