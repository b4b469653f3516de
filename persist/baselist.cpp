#include "baselist.h"

#include "errors.h"
#include "base/cp1251.h"
#include "base/savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>
#include <QSet>

namespace kelvor {

KELVOR_DEFINE_ITEM_CLASS(TBaseList, TBaseListItem)
KELVOR_DEFINE_ITEM_CLASS(TBaseMoveList, TBaseList)

namespace {

bool IsListItem(const TBaseItem* item)
{
    return item->ClassType()->InheritsFrom(&TBaseListItem::ClassInfo);
}

bool OfClass(const TBaseItem* item, TBaseItemClass itemClass)
{
    return !itemClass || item->ClassType()->InheritsFrom(itemClass);
}

// Case-insensitive equality; folding keeps the length, so a length check
// first makes a miss cheap.
bool SameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString AbsolutePath(const QString& fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

} // namespace

TBaseList::TBaseList(TBaseItem* owner)
    : TBaseListItem(owner), FBaseItemClass(&TBaseListItem::ClassInfo)
{
}

TBaseList::~TBaseList()
{
    LeaveOwner();
    Clear();
}

TBaseItem* TBaseList::BaseItems(int index) const
{
    if (index < 0 || index >= FList.size())
        throw EItemIndexError(index);
    return FList.at(index);
}

int TBaseList::IndexOfItem(const TBaseItem* item) const
{
    return static_cast<int>(FList.indexOf(item));
}

void TBaseList::SetSortType(TSortDirect type)
{
    if (FSortType == type)
        return;
    FSortType = type;
    DoChange();
}

void TBaseList::SetSortName(const QString& name)
{
    if (FSortName.compare(name, Qt::CaseInsensitive) == 0)
        return;
    FSortName = name;
    DoChange();
}

QString TBaseList::XMLIdentList() const
{
    if (!FXMLIdentList.isEmpty())
        return FXMLIdentList;
    const QString registered = XMLClassName(FBaseItemClass);
    if (!registered.isEmpty())
        return registered;
    QString name = FBaseItemClass ? QString::fromLatin1(FBaseItemClass->ClassName)
                                  : ClassName() + QStringLiteral("List");
    return name.size() > 1 && name.startsWith(QLatin1Char('T')) ? name.mid(1) : name;
}

QString TBaseList::BackupFileName(const QString& fileName)
{
    const qsizetype slash =
        qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash || dot == fileName.size() - 1)
        return QString();
    const QString ext = fileName.mid(dot);
    if (ext.contains(QLatin1Char('~')))
        return QString();
    return fileName.left(dot) + QStringLiteral(".~") + ext.mid(1);
}

int TBaseList::AddName(const QString& name, TBaseItemClass itemClass)
{
    const int found = IndexOfName(name, itemClass);
    if (found >= 0)
        return found;
    const int count = Count();
    TBaseItem* item = Create(itemClass ? itemClass : &TBaseListItem::ClassInfo, this);
    if (IsListItem(item))
        static_cast<TBaseListItem*>(item)->FName = name;
    DoChange();
    return count;
}

int TBaseList::IndexOfName(const QString& name, TBaseItemClass itemClass) const
{
    if (name.isEmpty())
        return -1;
    // Only list items have a name: an item without one matches no name.
    for (qsizetype i = 0; i < FList.size(); ++i) {
        const TBaseItem* item = FList.at(i);
        if (OfClass(item, itemClass) && IsListItem(item) &&
            SameText(static_cast<const TBaseListItem*>(item)->FName, name))
            return static_cast<int>(i);
    }
    return -1;
}

int TBaseList::IndexOfText(const QString& text, TBaseItemClass itemClass) const
{
    if (text.isEmpty())
        return -1;
    for (qsizetype i = 0; i < FList.size(); ++i) {
        const TBaseItem* item = FList.at(i);
        if (OfClass(item, itemClass) && SameText(item->ReadText(), text))
            return static_cast<int>(i);
    }
    return -1;
}

void TBaseList::Delete(int index)
{
    if (index < 0 || index >= FList.size())
        throw EItemIndexError(index);
    if (TBaseItem* item = FList.at(index))
        delete item; // takes itself out of the list
    else
        FList.removeAt(index);
    DoChange();
}

void TBaseList::Clear()
{
    ChangeLocked([this] {
        while (!FList.isEmpty())
            Delete(Count() - 1);
    });
}

QString TBaseList::CreateUniqueName(const QString& name) const
{
    QString candidate = name.trimmed();
    if (candidate.isEmpty() || IndexOfName(candidate) < 0)
        return candidate;
    // Taken: collect the names once, so that many equal names in a file do
    // not make loading quadratic in the counter.
    QSet<QString> taken;
    for (const TBaseItem* item : FList)
        if (IsListItem(item))
            taken.insert(static_cast<const TBaseListItem*>(item)->FName.toCaseFolded());
    int counter = 0;
    while (taken.contains(candidate.toCaseFolded())) {
        ++counter;
        candidate = name == QLatin1String("0")
                        ? QString::number(counter)
                        : name + QLatin1Char('_') +
                              QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0'));
    }
    return candidate;
}

void TBaseList::GetItemList(TStringItems& strings, TBaseItemClass itemClass) const
{
    strings.clear();
    for (TBaseItem* item : FList)
        if (IsListItem(item) && OfClass(item, itemClass))
            strings.append({static_cast<TBaseListItem*>(item)->FName, item});
}

void TBaseList::Assign(const TBaseItem* source)
{
    if (source == this)
        return; // clearing first would lose the items
    ChangeLocked([this, source] {
        TBaseItem::Assign(source);
        if (const auto* list = dynamic_cast<const TBaseList*>(source)) {
            Clear();
            for (const TBaseItem* s : list->FList) {
                TBaseItem* item = Create(s->ClassType(), this);
                if (IsListItem(item) && IsListItem(s))
                    static_cast<TBaseListItem*>(item)->WriteName(
                        static_cast<const TBaseListItem*>(s)->FName);
                item->Assign(s);
            }
        }
    });
}

bool TBaseList::ReadModify() const
{
    if (FModify)
        return true;
    for (const TBaseItem* item : FList)
        if (item->Modify())
            return true;
    return false;
}

void TBaseList::WriteModify(bool value)
{
    if (value == ReadModify())
        return;
    FModify = value;
    if (!value)
        for (TBaseItem* item : std::as_const(FList))
            item->SetModify(false);
}

void TBaseList::ItemInserted(TBaseItem* item)
{
    TBaseListItem::ItemInserted(item);
    if (item != this && item->Owner() == this) {
        FList.append(item);
        DoChange();
    }
}

void TBaseList::ItemRemoved(TBaseItem* item)
{
    TBaseListItem::ItemRemoved(item);
    if (item->Owner() == this) {
        const qsizetype i = FList.lastIndexOf(item);
        if (i >= 0) {
            FList.removeAt(i);
            DoChange();
        }
    }
}

bool TBaseList::Refresh()
{
    bool result = TBaseListItem::Refresh();
    for (TBaseItem* item : std::as_const(FList))
        result = item->Refresh() && result;
    return result;
}

bool TBaseList::SaveToXML(TXMLNode* node)
{
    const bool result = TBaseListItem::SaveToXML(node);
    if (result) {
        const QByteArray listName = UnicodeToCp1251(XMLIdentList());
        TXMLNode* listNode = node->findNamedNode(listName);
        if (!listNode)
            listNode = node->AddNode(listName);
        // Items of one class follow each other: their element name is looked
        // up once and shared, and each element gets room for as many
        // attributes as the one before.
        QString lastIdent;
        QByteArray identBytes;
        bool registered = false;
        qsizetype attributes = 0;
        for (TBaseItem* item : std::as_const(FList)) {
            const QString ident = item->XMLIdent();
            if (identBytes.isNull() || ident != lastIdent) {
                lastIdent = ident;
                identBytes = UnicodeToCp1251(ident);
                registered = FindXMLClass(ident) != nullptr;
            }
            if (!registered)
                continue;
            TXMLNode* child = listNode->AddNode(identBytes);
            child->ReserveAttributes(attributes);
            item->SaveToXML(child);
            attributes = child->Attributes().size();
        }
    }
    FModify = false;
    return result;
}

bool TBaseList::LoadFromXML(TXMLNode* node)
{
    const bool result = TBaseListItem::LoadFromXML(node);
    if (result) {
        Lock();
        try {
            Clear();
            const TXMLNode* listNode = node->findNamedNode(UnicodeToCp1251(XMLIdentList()));
            if (!listNode)
                throw EPersistError("The list has no element \"" + XMLIdentList().toStdString() +
                                    "\"");
            for (TXMLNode* child : listNode->Nodes()) {
                if (TBaseItemClass itemClass = FindXMLClass(Cp1251ToUnicode(child->Name())))
                    Create(itemClass, this)->LoadFromXML(child);
            }
        } catch (...) {
            UnLock();
            FModify = false;
            throw;
        }
        UnLock();
    }
    FModify = false;
    return result;
}

void TBaseList::MoveItem(int from, int to)
{
    if (from < 0 || from >= FList.size())
        throw EItemIndexError(from);
    if (to < 0 || to >= FList.size())
        throw EItemIndexError(to);
    FList.move(from, to);
}

bool TBaseList::ReadFile(const QString& fileName)
{
    bool result = false;
    try {
        TXMLTree tree;
        result = LoadXMLFile(fileName, &tree);
        // Every file written by the program closes its elements: one that
        // ends inside an element was cut short and would lose entries.
        if (result && tree.OpenElements() > 0)
            result = false;
        if (result) {
            if (TXMLNode* node = tree.findNamedNode(UnicodeToCp1251(XMLIdent())))
                LoadFromXML(node);
        }
    } catch (const std::exception&) {
        result = false;
    }
    FModify = false;
    if (result)
        FLoadedFileName = fileName;
    return result;
}

bool TBaseList::LoadFromFile(const QString& fileName)
{
    FLoadedFileName.clear();
    const QFileInfo info(fileName);
    const QString backup = BackupFileName(fileName);
    const bool hasBackup = !backup.isEmpty() && QFileInfo::exists(backup);
    bool result = false;
    if (info.exists()) {
        FFileName = fileName;
        result = ReadFile(fileName);
    }
    // A missing or empty file is what a crash while saving leaves behind: the
    // backup holds the last good content then.
    const bool useBackup = hasBackup && (!result || info.size() == 0);
    if (useBackup) {
        result = ReadFile(backup);
        FFileName = fileName;
    }
    if (result)
        FUnreadFile.clear();
    else if (hasBackup)
        FUnreadFile = AbsolutePath(fileName);
    // A file with content that could not be read is kept whole beside itself
    // (KeepDamagedCopy) before any save turns it into the backup and then
    // drops it.
    FDamagedFile.clear();
    FDamagedCopy.clear();
    FDamagedCopyFailed = false;
    if (info.exists() && info.size() > 0 && FLoadedFileName != fileName)
        FDamagedFile = AbsolutePath(fileName);
    return result;
}

bool TBaseList::KeepDamagedCopy()
{
    if (FDamagedFile.isEmpty() || !FDamagedCopy.isEmpty())
        return true;
    const QString copy = DamagedCopyName(FDamagedFile);
    // Through the one writer: the copy holds the same patient data as the
    // directory, so it is its owner's alone, and it is whole or absent.
    QFile damaged(FDamagedFile);
    FDamagedCopyFailed =
        !damaged.open(QIODevice::ReadOnly) || !WriteFileSafely(copy, damaged.readAll()).isEmpty();
    if (!FDamagedCopyFailed)
        FDamagedCopy = copy;
    return !FDamagedCopyFailed;
}

QString TBaseList::DamagedCopyName(const QString& fileName)
{
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    const QString base = fileName + QStringLiteral(".") + stamp;
    QString name = base + QStringLiteral(".damaged");
    for (int i = 2; QFileInfo::exists(name); ++i)
        name = base + QStringLiteral("_%1.damaged").arg(i);
    return name;
}

namespace {

// The old file becomes the backup without ever leaving its own name: a second
// name (a hard link, or a copy where links are not possible) is made for it
// and renamed over the backup in one step. So at every moment the file holds
// the old or the new content, and the backup a complete earlier one.
void ReplaceBackup(const QString& name, const QString& backup)
{
    const QString next = backup + QStringLiteral(".new");
    QFile::remove(next); // left by a save that was interrupted
    const QByteArray from = QFile::encodeName(name);
    const QByteArray to = QFile::encodeName(next);
    if (::link(from.constData(), to.constData()) != 0 && !QFile::copy(name, next))
        return;
    if (::rename(to.constData(), QFile::encodeName(backup).constData()) != 0)
        QFile::remove(next);
}

} // namespace

bool TBaseList::SaveToFile(const QString& fileName)
{
    const QString name = fileName.isEmpty() ? FFileName : fileName;
    FLastSaveFailed = true;
    if (name.isEmpty() || QFileInfo(name).isDir())
        return false;
    // Neither the file nor its backup could be read into this list: keep both.
    const QString backup = BackupFileName(name);
    if (!backup.isEmpty() && FUnreadFile == AbsolutePath(name) && QFileInfo::exists(backup))
        return false;
    // Nothing is written over a damaged file before it is copied aside.
    if (!FDamagedFile.isEmpty() && AbsolutePath(name) == FDamagedFile && !KeepDamagedCopy())
        return false;

    bool result = false;
    try {
        TXMLTree tree;
        TXMLNode* node = tree.AddNode(UnicodeToCp1251(XMLIdent()));
        if (SaveToXML(node)) {
            QByteArray data = XMLDeclaration;
            data += "\r\n";
            data += NormalizeLineBreaks(tree.Text());
            // Written and synced first: a full disk shows there, before the
            // backup is touched.
            const QString reason = WriteFileSafely(name, data, [&name, &backup] {
                // The new content is complete: now the old file becomes the
                // backup. A missing or empty old file is not worth a backup;
                // an existing backup is kept then.
                if (!backup.isEmpty()) {
                    const QFileInfo old(name);
                    if (old.exists() && old.size() > 0)
                        ReplaceBackup(name, backup);
                    else if (!QFileInfo::exists(backup))
                        WriteFileSafely(backup, QByteArray());
                }
            });
            result = reason.isEmpty();
        }
    } catch (const std::exception&) {
        result = false;
    }
    FModify = false;
    FLastSaveFailed = !result;
    return result;
}

} // namespace kelvor
