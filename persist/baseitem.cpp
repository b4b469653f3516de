#include "baseitem.h"

#include "base/texttoint.h"
#include "baselist.h"
#include "errors.h"
#include "base/cp1251.h"
#include "base/text8.h"

namespace kelvor {

const TBaseItemClassInfo TBaseItem::ClassInfo = {
    "TBaseItem", nullptr,
    [](TBaseItem* owner) -> TBaseItem* { return TBaseItem::New<TBaseItem>(owner); }};
KELVOR_DEFINE_ITEM_CLASS(TBaseListItem, TBaseItem)

// ---- class registry

namespace {

QString WithoutT(const QString& name)
{
    return name.size() > 1 && name.startsWith(QLatin1Char('T')) ? name.mid(1) : name;
}

struct TRegistryEntry {
    QString Name;
    TBaseItemClass Class;
};

QList<TRegistryEntry>& Registry()
{
    static QList<TRegistryEntry> registry = [] {
        QList<TRegistryEntry> r;
        for (TBaseItemClass c : {&TBaseItem::ClassInfo, &TBaseListItem::ClassInfo,
                                 &TBaseList::ClassInfo, &TBaseMoveList::ClassInfo})
            r.append({WithoutT(QString::fromLatin1(c->ClassName)), c});
        return r;
    }();
    return registry;
}

} // namespace

void RegisterXMLClass(const QString& name, TBaseItemClass itemClass)
{
    if (!itemClass)
        return;
    const QString n = WithoutT(name.isEmpty() ? QString::fromLatin1(itemClass->ClassName) : name);
    for (TRegistryEntry& e : Registry()) {
        if (e.Name.trimmed().compare(n.trimmed(), Qt::CaseInsensitive) == 0) {
            e.Class = itemClass;
            return;
        }
    }
    Registry().append({n, itemClass});
}

TBaseItemClass FindXMLClass(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    const QString n = WithoutT(name).trimmed();
    for (const TRegistryEntry& e : Registry())
        if (e.Name.trimmed().compare(n, Qt::CaseInsensitive) == 0)
            return e.Class;
    return nullptr;
}

QString XMLClassName(TBaseItemClass itemClass)
{
    for (const TRegistryEntry& e : Registry())
        if (e.Class == itemClass)
            return e.Name;
    return QString();
}

// ---- helpers

QByteArray ItemTextToXML(const QString& text, bool utf8)
{
    return utf8 ? text.toUtf8() : UnicodeToCp1251(text);
}

QString ItemTextFromXML(const QByteArray& value, bool utf8)
{
    return utf8 ? Utf8OrCp1251ToUnicode(value) : Cp1251ToUnicode(value);
}

int AttrInt(const TXMLNode* node, const QByteArray& name)
{
    const TXMLValue value = node->AttrValue(name);
    // Plain numbers, as the program writes them, need no lenient conversion.
    if (const QByteArray* text = value.Text8()) {
        const qsizetype digits = text->size() - (text->startsWith('-') ? 1 : 0);
        if (digits >= 1 && digits <= 9) {
            int v = 0;
            bool plain = true;
            for (qsizetype i = text->size() - digits; i < text->size() && plain; ++i) {
                const char c = text->at(i);
                plain = c >= '0' && c <= '9';
                v = v * 10 + (c - '0');
            }
            if (plain)
                return text->startsWith('-') ? -v : v;
        }
    }
    return TextToInt(value.ToString());
}

namespace {

// Shared, so that a large list does not allocate them for every item.
const QByteArray kNote = QByteArrayLiteral("Note");
const QByteArray kText = QByteArrayLiteral("Text");
const QByteArray kEnabled = QByteArrayLiteral("Enabled");
const QByteArray kVisible = QByteArrayLiteral("Visible");
const QByteArray kName = QByteArrayLiteral("Name");
const QByteArray kFullName = QByteArrayLiteral("FullName");
const QByteArray kExpanded = QByteArrayLiteral("Expanded");
const QByteArray kSelected = QByteArrayLiteral("Selected");
const QByteArray kOne = QByteArrayLiteral("1");
const QByteArray kZero = QByteArrayLiteral("0");

const QByteArray& Flag(bool value)
{
    return value ? kOne : kZero;
}

// The element name against an item's XMLIdent, ignoring letter case.
bool SameIdent(const QByteArray& name, const QString& ident)
{
    if (name.size() != ident.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const char16_t u = ident[i].unicode();
        if (c >= 0x80 || u >= 0x80)
            return Cp1251ToUnicode(name).compare(ident, Qt::CaseInsensitive) == 0;
        if (QChar::toLower(char16_t(c)) != QChar::toLower(u))
            return false;
    }
    return true;
}

} // namespace

// ---- TBaseItem

TBaseItem::TBaseItem(TBaseItem* owner) : FUTF8(owner ? owner->FUTF8 : true), FOwner(owner) {}

TBaseItem::~TBaseItem()
{
    LeaveOwner();
}

void TBaseItem::LeaveOwner()
{
    if (FLeft)
        return;
    FLeft = true;
    OnChange = nullptr;
    ItemRemoved(this);
}

void TBaseItem::SetNote(const QString& note)
{
    if (FNote == note)
        return;
    FNote = note;
    DoChange();
}

void TBaseItem::DoChange()
{
    FModify = true;
    if (FLockCount == 0 && OnChange)
        OnChange(this);
    ChildChanged(this);
}

bool TBaseItem::HasAsOwner(const TBaseItem* item) const
{
    for (const TBaseItem* o = FOwner; o; o = o->FOwner)
        if (o == item)
            return true;
    return false;
}

TBaseItem* TBaseItem::MainOwner()
{
    TBaseItem* o = this;
    while (o->FOwner)
        o = o->FOwner;
    return o;
}

void TBaseItem::Assign(const TBaseItem* source)
{
    if (!source)
        return;
    WriteText(source->FText);
    SetNote(source->FNote);
    WriteEnabled(source->FEnabled);
    WriteVisible(source->FVisible);
}

size_t TBaseItem::TextKey() const
{
    if (FText.isEmpty())
        return qHash(ReadText().toCaseFolded());
    // A text that is still the one the key was made of shares its data.
    if (FKeyText.constData() != FText.constData() || FKeyText.size() != FText.size()) {
        FKeyText = FText;
        FTextKey = qHash(FText.toCaseFolded());
    }
    return FTextKey;
}

QString TBaseItem::XMLIdent() const
{
    if (!FXMLIdent.isEmpty())
        return FXMLIdent;
    const QString registered = XMLClassName(ClassType());
    return registered.isEmpty() ? WithoutT(ClassName()) : registered;
}

QString TBaseItem::XMLText()
{
    QString text;
    return SaveToXMLText(text) ? text : QString();
}

bool TBaseItem::ReadModify() const
{
    return FModify;
}

QString TBaseItem::ReadText() const
{
    return FText;
}

void TBaseItem::WriteText(const QString& text)
{
    if (FText == text)
        return;
    FText = text;
    DoChange();
}

void TBaseItem::WriteModify(bool value)
{
    FModify = value;
}

bool TBaseItem::ReadEnabled() const
{
    return FEnabled;
}

void TBaseItem::WriteEnabled(bool value)
{
    if (FEnabled == value)
        return;
    FEnabled = value;
    DoChange();
}

bool TBaseItem::ReadVisible() const
{
    return FVisible;
}

void TBaseItem::WriteVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    DoChange();
}

QVariant TBaseItem::GetValue(const QString&) const
{
    return QVariant();
}

void TBaseItem::SetValue(const QString&, const QVariant&) {}

void TBaseItem::ChildChanged(TBaseItem* item)
{
    if (FOwner)
        FOwner->ChildChanged(item);
}

void TBaseItem::ItemInserted(TBaseItem* item)
{
    if (OnInsert)
        OnInsert(this, item);
    if (FOwner) {
        FOwner->ItemInserted(item);
        FOwner->ChildChanged(item);
    }
}

void TBaseItem::ItemRemoved(TBaseItem* item)
{
    if (OnRemove)
        OnRemove(this, item);
    if (FOwner) {
        FOwner->ItemRemoved(item);
        FOwner->ChildChanged(item);
    }
}

bool TBaseItem::Refresh()
{
    return true;
}

bool TBaseItem::SaveToXML(TXMLNode* node)
{
    if (!node)
        return false;
    const QString ident = XMLIdent();
    if (!SameIdent(node->Name(), ident))
        node->SetName(UnicodeToCp1251(ident));
    QString note = FNote;
    note.replace(QLatin1String("\r\n"), QLatin1String("||"));
    node->SetAttrValue(kNote, ItemTextToXML(note, FUTF8));
    node->SetAttrValue(kText, ItemTextToXML(ReadText(), FUTF8));
    node->SetAttrValue(kEnabled, Flag(FEnabled));
    node->SetAttrValue(kVisible, Flag(FVisible));
    FModify = false;
    return SameIdent(node->Name(), ident);
}

bool TBaseItem::LoadFromXML(TXMLNode* node)
{
    if (!node || !SameIdent(node->Name(), XMLIdent()))
        return false;
    FNote = ItemTextFromXML(node->AttrValue(kNote).ToText8(), FUTF8);
    FNote.replace(QLatin1String("||"), QLatin1String("\r\n"));
    FText = ItemTextFromXML(node->AttrValue(kText).ToText8(), FUTF8);
    FEnabled = AttrInt(node, kEnabled) != 0;
    FVisible = AttrInt(node, kVisible) != 0;
    FModify = false;
    return true;
}

bool TBaseItem::LoadFromXMLText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const bool modified = Modify();
    TXMLTree tree;
    bool result = false;
    if (LoadXMLText(UnicodeToCp1251(text), &tree))
        result = LoadFromXML(tree.findNamedNode(UnicodeToCp1251(XMLIdent())));
    if (modified)
        SetModify(true);
    return result;
}

bool TBaseItem::SaveToXMLText(QString& text)
{
    const bool modified = Modify();
    try {
        TXMLTree tree;
        TXMLNode* node = tree.AddNode(UnicodeToCp1251(XMLIdent()));
        if (!SaveToXML(node))
            return false;
        text = Cp1251ToUnicode(tree.Text());
    } catch (const std::exception&) {
        return false;
    }
    if (modified)
        SetModify(true);
    return true;
}

// ---- TBaseListItem

TBaseListItem::TBaseListItem(TBaseItem* owner) : TBaseItem(owner) {}

TBaseList* TBaseListItem::BaseList() const
{
    return dynamic_cast<TBaseList*>(FOwner);
}

TBaseList* TBaseListItem::MainList() const
{
    if (!FOwner) {
        auto* self = dynamic_cast<const TBaseList*>(this);
        return const_cast<TBaseList*>(self);
    }
    const TBaseList* owner = dynamic_cast<const TBaseList*>(FOwner);
    return owner ? owner->MainList() : nullptr;
}

int TBaseListItem::Index() const
{
    const TBaseList* list = BaseList();
    return list ? list->IndexOfItem(this) : -1;
}

void TBaseListItem::SetIndex(int index)
{
    TBaseList* list = BaseList();
    if (!list)
        return;
    const int current = list->IndexOfItem(this);
    if (current == index)
        return;
    list->MoveItem(current, index);
    list->DoChange();
}

int TBaseListItem::Level() const
{
    int level = 0;
    for (const TBaseItem* o = FOwner; o; o = o->Owner())
        ++level;
    return level;
}

QString TBaseListItem::ReadText() const
{
    if (!FText.isEmpty())
        return FText;
    if (!FName.isEmpty())
        return FName;
    return ClassName();
}

bool TBaseListItem::SaveToXML(TXMLNode* node)
{
    const bool result = TBaseItem::SaveToXML(node);
    if (node) {
        node->SetAttrValue(kName, UnicodeToCp1251(FName));
        node->SetAttrValue(kFullName, UnicodeToCp1251(ReadFullName()));
        node->SetAttrValue(kExpanded, Flag(FExpanded));
        node->SetAttrValue(kSelected, Flag(FSelected));
    }
    FModify = false;
    return result;
}

bool TBaseListItem::LoadFromXML(TXMLNode* node)
{
    if (!TBaseItem::LoadFromXML(node))
        return false;
    QString name = node->AttrValue(kName).ToString();
    FStoredFullName = node->AttrValue(kFullName).ToString();
    FExpanded = AttrInt(node, kExpanded) != 0;
    FSelected = AttrInt(node, kSelected) != 0;
    if (TBaseList* list = BaseList())
        name = list->CreateUniqueName(name);
    FName = name;
    FModify = false;
    return true;
}

QString TBaseListItem::ReadFullName() const
{
    const TBaseList* list = BaseList();
    return list ? list->FullName() + QLatin1Char('.') + FName : FName;
}

void TBaseListItem::WriteExpanded(bool value)
{
    FExpanded = value;
}

void TBaseListItem::WriteSelected(bool value)
{
    FSelected = value;
}

bool TBaseListItem::CheckName(const QString& name, bool raise)
{
    const TBaseList* list = BaseList();
    if (!list || list->IndexOfName(name, ClassType()) < 0)
        return true;
    if (raise)
        throw ENameError(QStringLiteral("Name \"%1\" already exists").arg(name).toStdString());
    return false;
}

QString TBaseListItem::ReadName() const
{
    return FName;
}

void TBaseListItem::WriteName(const QString& name)
{
    if (name.compare(FName, Qt::CaseInsensitive) == 0) {
        FName = name;
        return;
    }
    CheckName(name, true);
    QString newName = name;
    NameChanging(this, newName);
    FName = newName;
    NameChanged(this);
    DoChange();
}

void TBaseListItem::NameChanging(TBaseListItem* item, QString& name)
{
    if (auto* owner = dynamic_cast<TBaseListItem*>(FOwner))
        owner->NameChanging(item, name);
}

void TBaseListItem::NameChanged(TBaseListItem* item)
{
    if (auto* owner = dynamic_cast<TBaseListItem*>(FOwner))
        owner->NameChanged(item);
}

bool TBaseListItem::CanMoveTo(const TBaseList* list) const
{
    return list && list != this && !list->HasAsOwner(this);
}

bool TBaseListItem::MoveToOwner(TBaseList* list, int mode, int index)
{
    if (!CanMoveTo(list))
        return false;
    bool result = false;
    // The change is reported also when the move fails half way.
    ChangeLocked([&] {
        if (FOwner)
            FOwner->ItemRemoved(this);
        FOwner = list;
        ItemInserted(this);
        const int target = mode == 0 ? -1 : mode == 1 ? 0 : index;
        const int current = Index();
        if (target != -1 && current != -1 && target != current)
            list->MoveItem(current, target);
        result = target == -1 || Index() == target;
    });
    return result;
}

} // namespace kelvor
