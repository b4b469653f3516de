#pragma once
// The people directory: doctors and patients with birthday and foot length,
// kept in the XML file "<executable>.xml" in the data folder, with the backup
// "<executable>.~xml".
#include "persist/baselist.h"

namespace kelvor {

// A day count since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

class TManItem : public TBaseListItem {
    KELVOR_ITEM_CLASS(TManItem)

public:
    bool IsDoctor() const { return FIsDoctor; }
    int FootLength() const { return FFootLength; }
    void SetFootLength(int length);
    TDateTime Birthday() const { return FBirthday; }
    // Not a number gives 0 (none).
    void SetBirthday(TDateTime birthday);

    // Adds "IsDoctor", "FootLength" and "Birthday" to the attributes of a
    // list item.
    bool SaveToXML(TXMLNode* node) override;
    // A missing or unconvertible "Birthday" throws EConvertError, so that the
    // whole load fails and the backup is tried.
    bool LoadFromXML(TXMLNode* node) override;

protected:
    explicit TManItem(TBaseItem* owner) : TBaseListItem(owner) {}

private:
    friend class TManList;

    bool FIsDoctor = false;
    int FFootLength = 0;
    TDateTime FBirthday = 0;
};

class TManList : public TBaseList {
    KELVOR_ITEM_CLASS(TManList)

public:
    // The entry at index, or null when the item there is no TManItem.
    // Throws EItemIndexError outside the list.
    TManItem* Items(int index) const { return GetItem(index); }
    TManItem* GetItem(int index) const;

    // The first entry of that name (ignoring letter case) and kind, and, for
    // a birthday of 100 or more, of the same day.
    int IndexOf(const QString& text, bool doctor, TDateTime birthday) const;
    // The found or added entry's position. A name that another entry of the
    // kind has with another birthday gets the birthday as a short date
    // appended. A name that is empty after trimming adds nothing: -1.
    int Add(const QString& text, bool doctor, TDateTime birthday);
    // Appends the entries of a kind with their Text; false without a list.
    bool GetManList(bool doctor, TStringItems* strings) const;

protected:
    // Registers the directory classes on first use (a directory is made with
    // TBaseItem::Make<TManList>()).
    explicit TManList(TBaseItem* owner);

private:
    // One pass for IndexOf (text, doctor, birthday) and (text, doctor, 0).
    void Find(const QString& text, bool doctor, TDateTime birthday, int* sameDay,
              int* anyDay) const;
};

// Registers "ManItem" and "ManList" (and the persistence base classes).
void RegisterManClasses();

// The directory file in the data folder.
QString ManListFileName();

// Day count <-> date.
QDate ManDateToQt(TDateTime value);
TDateTime ManDateFromQt(const QDate& date);

} // namespace kelvor
