#pragma once
// Persistent lists: a named item that owns an ordered list of items and keeps
// itself in a file, re-creating its items through the class registry.
//
// Saving writes the new file beside the old one and, only when it is
// complete, moves the old file to the backup (".~" + extension) and puts the
// new one in its place. Loading falls back to the backup once when the file
// is missing, empty or cannot be read. A list whose file and backup both
// failed to load is not saved over them.
#include "baseitem.h"

#include <functional>

namespace kelvor {

enum TSortDirect { sdNone, sdUp, sdDown };
using TBaseListCompare =
    std::function<int(const QString& name, TSortDirect type, TBaseItem* item1, TBaseItem* item2)>;

class TBaseList : public TBaseListItem {
    KELVOR_ITEM_CLASS(TBaseList)

public:
    // Leaves its owner, then frees its items.
    ~TBaseList() override;

    int Count() const { return static_cast<int>(FList.size()); }
    // The item at index; throws EItemIndexError outside the list.
    TBaseItem* BaseItems(int index) const;
    int IndexOfItem(const TBaseItem* item) const;

    void SetBaseItemClass(TBaseItemClass itemClass) { FBaseItemClass = itemClass; }

    TBaseListCompare OnCompareEvent;
    void SetSortType(TSortDirect type);
    void SetSortName(const QString& name);

    // The element name of the item list.
    QString XMLIdentList() const;
    QString FileName() const { return FFileName; }
    // The file the last load actually read: FileName or its backup; empty
    // when nothing was read.
    QString LoadedFileName() const { return FLoadedFileName; }
    // The backup of a file: its extension with "~" in front ("people.~xml");
    // empty for a name without extension or with "~" in it.
    static QString BackupFileName(const QString& fileName);

    // Position of the item of that name, added (of itemClass, TBaseListItem
    // when null) when there is none.
    virtual int AddName(const QString& name, TBaseItemClass itemClass = nullptr);
    // First item of the class (any when null) whose name equals name, ignoring
    // letter case; -1 for an empty name.
    virtual int IndexOfName(const QString& name, TBaseItemClass itemClass = nullptr) const;
    virtual int IndexOfText(const QString& text, TBaseItemClass itemClass = nullptr) const;
    virtual void Delete(int index);
    virtual void Clear();
    // A name that no item of the list carries: the trimmed name, else name +
    // "_01", "_02", … ("0" gives "1", "2", …).
    virtual QString CreateUniqueName(const QString& name) const;
    virtual void GetItemList(TStringItems& strings, TBaseItemClass itemClass = nullptr) const;
    virtual bool LoadFromFile(const QString& fileName);
    // The last load found the file damaged: it has content that could not be
    // read (whether or not the backup was read instead).
    bool FoundDamaged() const { return !FDamagedFile.isEmpty(); }
    // Copies that damaged file byte for byte beside itself, with the date and
    // time in its name ("people.xml.2024-05-01_09-30-00.damaged"), once;
    // saving over the file does it first and fails when it cannot. True when
    // the copy exists (or nothing was damaged).
    bool KeepDamagedCopy();
    // The copy made, or empty.
    QString DamagedCopy() const { return FDamagedCopy; }
    // The copy could not be made: the list will not save over that file.
    bool DamagedCopyFailed() const { return FDamagedCopyFailed; }
    static QString DamagedCopyName(const QString& fileName);
    virtual bool SaveToFile(const QString& fileName = QString());
    // The last save did not reach the disk: the list holds changes its file
    // lacks until a save succeeds.
    bool LastSaveFailed() const { return FLastSaveFailed; }

    void Assign(const TBaseItem* source) override;
    bool ReadModify() const override;
    void WriteModify(bool value) override;
    void ItemInserted(TBaseItem* item) override;
    void ItemRemoved(TBaseItem* item) override;
    bool Refresh() override;
    bool LoadFromXML(TXMLNode* node) override;
    bool SaveToXML(TXMLNode* node) override;

    // Moves the item at from to position to; throws EItemIndexError.
    void MoveItem(int from, int to);

protected:
    explicit TBaseList(TBaseItem* owner);

    QList<TBaseItem*> FList;
    QString FFileName;
    QString FXMLIdentList;
    TBaseItemClass FBaseItemClass;
    TSortDirect FSortType = sdNone;
    QString FSortName;

private:
    // Reads one file; false on any error.
    bool ReadFile(const QString& fileName);

    QString FLoadedFileName;
    // A file whose load failed together with its existing backup: saving
    // over it would destroy both.
    QString FUnreadFile;
    bool FLastSaveFailed = false;
    QString FDamagedFile; // absolute
    QString FDamagedCopy;
    bool FDamagedCopyFailed = false;
};

class TBaseMoveList : public TBaseList {
    KELVOR_ITEM_CLASS(TBaseMoveList)

public:
    virtual bool CanMove(const TBaseList* list) const { return CanMoveTo(list); }
    virtual bool MoveTo(TBaseList* list, int mode, int index)
    {
        return MoveToOwner(list, mode, index);
    }

protected:
    explicit TBaseMoveList(TBaseItem* owner) : TBaseList(owner) {}
};

} // namespace kelvor
