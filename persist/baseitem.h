#pragma once
// Persistent items: owned items that report their changes up an owner chain
// and keep themselves as XML elements. A process-wide class registry maps
// element names to item classes, so that a list re-creates its items of
// several classes when it loads.
//
// Items join a list only by being created with it as owner, through New (or
// a class's Create); freeing an item takes it out of its list.
#include "xmltree.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace kelvor {

class TBaseItem;
class TBaseList;

// A class reference: its name, its base and its virtual constructor.
struct TBaseItemClassInfo {
    const char* ClassName;
    const TBaseItemClassInfo* Parent;
    TBaseItem* (*Create)(TBaseItem* owner);

    bool InheritsFrom(const TBaseItemClassInfo* other) const
    {
        for (const TBaseItemClassInfo* c = this; c; c = c->Parent)
            if (c == other)
                return true;
        return false;
    }
};
using TBaseItemClass = const TBaseItemClassInfo*;

// In the class body of every registered item class.
#define KELVOR_ITEM_CLASS(Class)                                                                   \
public:                                                                                            \
    static const ::kelvor::TBaseItemClassInfo ClassInfo;                                           \
    ::kelvor::TBaseItemClass ClassType() const override                                            \
    {                                                                                              \
        return &ClassInfo;                                                                         \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    friend class ::kelvor::TBaseItem;

// In the source file of the class.
#define KELVOR_DEFINE_ITEM_CLASS(Class, Base)                                                      \
    const ::kelvor::TBaseItemClassInfo Class::ClassInfo = {                                        \
        #Class, &Base::ClassInfo, [](::kelvor::TBaseItem* owner) -> ::kelvor::TBaseItem* {         \
            return ::kelvor::TBaseItem::New<Class>(owner);                                         \
        }};

// An item with the object attached, as a string list holds them.
struct TStringItem {
    QString Text;
    TBaseItem* Item = nullptr;
};
using TStringItems = QList<TStringItem>;

// Class registry. An empty name registers the class name; a leading "T" is
// dropped from names longer than one character. The base classes of this
// library are always registered ("BaseItem", "BaseListItem", "BaseList",
// "BaseMoveList").
void RegisterXMLClass(const QString& name, TBaseItemClass itemClass);
TBaseItemClass FindXMLClass(const QString& name);
QString XMLClassName(TBaseItemClass itemClass);

class TBaseItem {
public:
    using TNotifyEvent = std::function<void(TBaseItem* sender)>;
    using TBaseItemEvent = std::function<void(TBaseItem* sender, TBaseItem* item)>;

    static const TBaseItemClassInfo ClassInfo;
    virtual TBaseItemClass ClassType() const { return &ClassInfo; }
    QString ClassName() const { return QString::fromLatin1(ClassType()->ClassName); }

    // Creates an item of class T; with an owner, the item joins the owner's
    // list and the owner frees it.
    template <class T> static T* New(TBaseItem* owner)
    {
        T* item = new T(owner);
        try {
            item->ItemInserted(item);
        } catch (...) {
            delete item;
            throw;
        }
        return item;
    }
    // An item without owner, owned by the caller.
    template <class T> static std::unique_ptr<T> Make()
    {
        return std::unique_ptr<T>(New<T>(nullptr));
    }
    static TBaseItem* Create(TBaseItemClass itemClass, TBaseItem* owner)
    {
        return itemClass->Create(owner);
    }

    // Takes the item out of its list.
    virtual ~TBaseItem();
    TBaseItem(const TBaseItem&) = delete;
    TBaseItem& operator=(const TBaseItem&) = delete;

    TBaseItem* Owner() const { return FOwner; }
    void SetTag(qint32 tag) { FTag = tag; }
    // Note and text are kept as UTF-8 in XML.
    bool UTF8() const { return FUTF8; }
    void SetUTF8(bool value) { FUTF8 = value; }

    TNotifyEvent OnChange;
    TBaseItemEvent OnInsert;
    TBaseItemEvent OnRemove;

    QString Text() const { return ReadText(); }
    void SetText(const QString& text) { WriteText(text); }
    QString Note() const { return FNote; }
    void SetNote(const QString& note);
    bool Enabled() const { return ReadEnabled(); }
    void SetEnabled(bool value) { WriteEnabled(value); }
    bool Visible() const { return ReadVisible(); }
    void SetVisible(bool value) { WriteVisible(value); }
    bool Modify() const { return ReadModify(); }
    void SetModify(bool value) { WriteModify(value); }

    // While locked, OnChange is not called; the modified flag still is set.
    void Lock() { ++FLockCount; }
    void UnLock() { --FLockCount; }
    int LockCount() const { return FLockCount; }
    // Runs ABody locked, then reports one change: also when ABody throws
    // half way (the exception goes on).
    template <typename F> void ChangeLocked(F&& ABody)
    {
        Lock();
        try {
            ABody();
        } catch (...) {
            UnLock();
            DoChange();
            throw;
        }
        UnLock();
        DoChange();
    }

    // Sets the modified flag, calls OnChange unless locked, then ChildChanged.
    void DoChange();
    bool HasAsOwner(const TBaseItem* item) const;
    TBaseItem* MainOwner();

    QVariant Values(const QString& name) const { return GetValue(name); }

    // Hash of ReadText() folded to one letter case: texts equal ignoring
    // letter case have equal keys.
    size_t TextKey() const;

    // Copies text, note, enabled and visible.
    virtual void Assign(const TBaseItem* source);
    // The element name: the registered name, else the class name without "T".
    QString XMLIdent() const;

    // The item as the text of one element, or empty when it cannot be built.
    QString XMLText();
    void SetXMLText(const QString& text) { LoadFromXMLText(text); }

    virtual bool ReadModify() const;
    virtual QString ReadText() const;
    virtual void WriteText(const QString& text);
    virtual void WriteModify(bool value);
    virtual bool ReadEnabled() const;
    virtual void WriteEnabled(bool value);
    virtual bool ReadVisible() const;
    virtual void WriteVisible(bool value);
    // Named-value hooks for subclasses; inert here.
    virtual QVariant GetValue(const QString& name) const;
    virtual void SetValue(const QString& name, const QVariant& value);
    virtual void ChildChanged(TBaseItem* item);
    virtual void ItemInserted(TBaseItem* item);
    virtual void ItemRemoved(TBaseItem* item);
    virtual bool Refresh();
    virtual bool LoadFromXML(TXMLNode* node);
    virtual bool SaveToXML(TXMLNode* node);
    // Parse errors are passed on.
    virtual bool LoadFromXMLText(const QString& text);
    // False instead of an error.
    virtual bool SaveToXMLText(QString& text);

protected:
    explicit TBaseItem(TBaseItem* owner);
    // Leaves the owner once; destructors of lists call it before they free
    // their items.
    void LeaveOwner();

    // First, next to the object's header, with the hash of its folded form:
    // finding an item by its text in a long list then touches little memory
    // per item.
    QString FText;
    mutable QString FKeyText;
    mutable size_t FTextKey = 0;
    qint32 FState = 0;
    qint32 FTag = 0;
    bool FUTF8;
    TBaseItem* FOwner;
    bool FModify = false;
    bool FEnabled = true;
    bool FVisible = true;
    QString FNote;
    QString FXMLIdent;
    int FLockCount = 0;
    bool FDel = false;
    double FCreatime = 0;
    double FModiftime = 0;

private:
    bool FLeft = false;
};

class TBaseListItem : public TBaseItem {
    KELVOR_ITEM_CLASS(TBaseListItem)

public:
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value) { WriteExpanded(value); }
    bool Selected() const { return FSelected; }
    void SetSelected(bool value) { WriteSelected(value); }

    // The owner when it is a list.
    TBaseList* BaseList() const;
    // The outermost list.
    TBaseList* MainList() const;
    QString Name() const { return ReadName(); }
    void SetName(const QString& name) { WriteName(name); }
    QString FullName() const { return ReadFullName(); }
    QString StoredFullName() const { return FStoredFullName; }
    // The position in BaseList, -1 without one; writing moves the item.
    int Index() const;
    void SetIndex(int index);
    int Level() const;

    QString ReadText() const override;
    bool LoadFromXML(TXMLNode* node) override;
    bool SaveToXML(TXMLNode* node) override;

    virtual QString ReadFullName() const;
    virtual void WriteExpanded(bool value);
    virtual void WriteSelected(bool value);
    // True when no other item of this class in the list carries the name;
    // otherwise throws ENameError when raise is set, else false.
    virtual bool CheckName(const QString& name, bool raise);
    virtual QString ReadName() const;
    virtual void WriteName(const QString& name);
    virtual void NameChanging(TBaseListItem* item, QString& name);
    virtual void NameChanged(TBaseListItem* item);
    virtual bool CanMoveTo(const TBaseList* list) const;
    // Moves the item into list: mode 0 at the end, 1 first, otherwise to index.
    virtual bool MoveToOwner(TBaseList* list, int mode, int index);

protected:
    explicit TBaseListItem(TBaseItem* owner);
    // Lists set and compare their items' names directly.
    friend class TBaseList;

    bool FExpanded = true;
    bool FSelected = false;
    QString FName;
    QString FStoredFullName;
};

// Keeps an item locked for a scope.
class TItemLock {
public:
    explicit TItemLock(TBaseItem* item) : FItem(item) { FItem->Lock(); }
    ~TItemLock() { FItem->UnLock(); }
    TItemLock(const TItemLock&) = delete;
    TItemLock& operator=(const TItemLock&) = delete;

private:
    TBaseItem* FItem;
};

// Text of the XML values of items.
QByteArray ItemTextToXML(const QString& text, bool utf8);
QString ItemTextFromXML(const QByteArray& value, bool utf8);
// An attribute read with TextToInt; a missing one reads as 0.
int AttrInt(const TXMLNode* node, const QByteArray& name);

} // namespace kelvor
