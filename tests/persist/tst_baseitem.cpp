// Persistent items: the class registry, names and their uniqueness,
// notifications up the owner chain, the XML mapping of one item and moves.
#include "base/prompt.h"
#include "persist/baselist.h"
#include "persist/errors.h"

#include <QTest>

using namespace kelvor;

namespace {

// A list that records what reaches it from below.
class TObservedList : public TBaseList {
public:
    explicit TObservedList(TBaseItem* owner) : TBaseList(owner) {}

    void ChildChanged(TBaseItem* item) override
    {
        childChanged.append(item);
        TBaseList::ChildChanged(item);
    }
    void NameChanging(TBaseListItem* item, QString& name) override
    {
        names.append(QStringLiteral("changing %1").arg(name));
        if (name == QLatin1String("renamed"))
            name = QStringLiteral("Renamed by the owner");
        TBaseList::NameChanging(item, name);
    }
    void NameChanged(TBaseListItem* item) override
    {
        names.append(QStringLiteral("changed %1").arg(item->Name()));
        TBaseList::NameChanged(item);
    }

    QList<TBaseItem*> childChanged;
    QStringList names;
};

TXMLNode* Parse(TXMLTree& tree, const QByteArray& text)
{
    LoadXMLText(text, &tree);
    return tree.Nodes().isEmpty() ? nullptr : tree.Nodes().first();
}

} // namespace

class TestBaseItem : public QObject {
    Q_OBJECT

private slots:
    void registry()
    {
        QCOMPARE(FindXMLClass(QStringLiteral("BaseItem")), &TBaseItem::ClassInfo);
        QCOMPARE(FindXMLClass(QStringLiteral(" baselistitem ")), &TBaseListItem::ClassInfo);
        QCOMPARE(FindXMLClass(QStringLiteral("TBaseList")), &TBaseList::ClassInfo);
        QCOMPARE(FindXMLClass(QStringLiteral("BaseMoveList")), &TBaseMoveList::ClassInfo);
        QVERIFY(!FindXMLClass(QString()));
        QVERIFY(!FindXMLClass(QStringLiteral("Unknown")));
        QCOMPARE(XMLClassName(&TBaseListItem::ClassInfo), QStringLiteral("BaseListItem"));

        // A name registered again points at the new class.
        RegisterXMLClass(QStringLiteral("TWidget"), &TBaseItem::ClassInfo);
        QCOMPARE(FindXMLClass(QStringLiteral("widget")), &TBaseItem::ClassInfo);
        RegisterXMLClass(QStringLiteral("Widget"), &TBaseListItem::ClassInfo);
        QCOMPARE(FindXMLClass(QStringLiteral("Widget")), &TBaseListItem::ClassInfo);
        RegisterXMLClass(QStringLiteral("Nothing"), nullptr);
        QVERIFY(!FindXMLClass(QStringLiteral("Nothing")));
    }

    void textFallsBackToNameThenClassName()
    {
        auto list = TBaseItem::Make<TBaseList>();
        QCOMPARE(list->Text(), QStringLiteral("TBaseList"));
        list->SetName(QStringLiteral("people"));
        QCOMPARE(list->Text(), QStringLiteral("people"));
        list->SetText(QStringLiteral("Люди"));
        QCOMPARE(list->Text(), QStringLiteral("Люди"));
        QCOMPARE(list->XMLIdent(), QStringLiteral("BaseList"));
    }

    void namesAreUniqueWithinAList()
    {
        auto list = TBaseItem::Make<TObservedList>();
        auto* a = static_cast<TBaseListItem*>(list->BaseItems(list->AddName(QStringLiteral("A"))));
        auto* b = static_cast<TBaseListItem*>(list->BaseItems(list->AddName(QStringLiteral("B"))));
        QCOMPARE(list->AddName(QStringLiteral("a")), 0); // found, not added
        QCOMPARE(list->Count(), 2);

        QVERIFY_THROWS_EXCEPTION(ENameError, b->SetName(QStringLiteral("a")));
        try {
            b->SetName(QStringLiteral("a"));
        } catch (const ENameError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Name \"a\" already exists"));
        }
        QCOMPARE(b->Name(), QStringLiteral("B"));
        QVERIFY(!b->CheckName(QStringLiteral("A"), false));
        QVERIFY(b->CheckName(QStringLiteral("C"), false));

        // Letter case only: a plain assignment, no notification.
        list->names.clear();
        a->SetName(QStringLiteral("a"));
        QCOMPARE(a->Name(), QStringLiteral("a"));
        QVERIFY(list->names.isEmpty());

        // A real rename asks the owner, which may change the name.
        b->SetName(QStringLiteral("renamed"));
        QCOMPARE(b->Name(), QStringLiteral("Renamed by the owner"));
        QCOMPARE(list->names, QStringList({QStringLiteral("changing renamed"),
                                           QStringLiteral("changed Renamed by the owner")}));

        // An item outside a list has no one to clash with.
        auto lone = TBaseItem::Make<TBaseListItem>();
        QVERIFY(lone->CheckName(QStringLiteral("A"), true));
    }

    void fullNameAndLevels()
    {
        auto top = TBaseItem::Make<TBaseList>();
        auto* x = TBaseItem::New<TBaseListItem>(top.get());
        x->SetName(QStringLiteral("x"));
        QCOMPARE(x->FullName(), QStringLiteral(".x"));
        auto* inner = TBaseItem::New<TBaseList>(top.get());
        inner->SetName(QStringLiteral("in"));
        auto* y = TBaseItem::New<TBaseListItem>(inner);
        y->SetName(QStringLiteral("y"));
        QCOMPARE(y->FullName(), QStringLiteral(".in.y"));
        QCOMPARE(y->Level(), 2);
        QCOMPARE(y->MainList(), top.get());
        QCOMPARE(y->BaseList(), inner);
        QCOMPARE(y->MainOwner(), top.get());
        QVERIFY(y->HasAsOwner(top.get()));
        QVERIFY(!y->HasAsOwner(y));
        QCOMPARE(top->MainList(), top.get());
        QVERIFY(!TBaseItem::Make<TBaseListItem>()->MainList());
    }

    void notificationsTravelUpTheOwnerChain()
    {
        QList<std::pair<TBaseItem*, TBaseItem*>> inserted, removed;
        auto top = TBaseItem::Make<TObservedList>();
        top->OnInsert = [&](TBaseItem* s, TBaseItem* i) { inserted.append(std::make_pair(s, i)); };
        top->OnRemove = [&](TBaseItem* s, TBaseItem* i) { removed.append(std::make_pair(s, i)); };
        int topChanges = 0;
        top->OnChange = [&](TBaseItem*) { ++topChanges; };

        auto* inner = TBaseItem::New<TBaseList>(top.get());
        auto* item = TBaseItem::New<TBaseListItem>(inner);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.last(),
                 std::make_pair(static_cast<TBaseItem*>(top.get()), static_cast<TBaseItem*>(item)));
        QCOMPARE(inner->Count(), 1);
        QCOMPARE(top->Count(), 1); // the nested item is the inner list's only

        int itemChanges = 0;
        item->OnChange = [&](TBaseItem*) { ++itemChanges; };
        top->childChanged.clear();
        const int before = topChanges;
        item->SetText(QStringLiteral("t"));
        QCOMPARE(itemChanges, 1);
        QVERIFY(top->childChanged.contains(item)); // reached the top
        QCOMPARE(topChanges, before);              // OnChange is the item's own
        item->SetText(QStringLiteral("t"));        // unchanged: no notification
        QCOMPARE(itemChanges, 1);

        // Locked: no OnChange, the flag is set all the same.
        top->SetModify(false);
        QVERIFY(!top->Modify());
        QVERIFY(!item->Modify());
        item->Lock();
        item->SetNote(QStringLiteral("n"));
        QCOMPARE(itemChanges, 1);
        QVERIFY(item->Modify());
        QVERIFY(top->Modify()); // a list is modified while an item is
        item->UnLock();
        item->SetEnabled(false);
        QCOMPARE(itemChanges, 2);

        delete item;
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().second, static_cast<TBaseItem*>(item));
        QCOMPARE(inner->Count(), 0);
    }

    void xmlOfOneItem()
    {
        auto list = TBaseItem::Make<TBaseList>();
        auto* item = TBaseItem::New<TBaseListItem>(list.get());
        item->SetName(QStringLiteral("Имя"));
        item->SetText(QStringLiteral("Текст"));
        item->SetNote(QStringLiteral("line1\r\nline2"));
        item->SetVisible(false);
        item->SetSelected(true);
        QVERIFY(item->UTF8()); // inherited from the list without owner

        TXMLTree tree;
        TXMLNode* node = tree.AddNode("x");
        QVERIFY(item->SaveToXML(node));
        QVERIFY(!item->Modify());
        QCOMPARE(tree.Text(),
                 QByteArray("<BaseListItem Note=\"line1||line2\" Text=\"") +
                     QStringLiteral("Текст").toUtf8() +
                     "\" Enabled=\"1\" Visible=\"0\" Name=\"\xc8\xec\xff\" "
                     "FullName=\".\xc8\xec\xff\" Expanded=\"1\" Selected=\"1\" />\r\n");

        auto back = TBaseItem::Make<TBaseListItem>();
        QVERIFY(back->LoadFromXML(node));
        QCOMPARE(back->Name(), QStringLiteral("Имя"));
        QCOMPARE(back->Text(), QStringLiteral("Текст"));
        QCOMPARE(back->Note(), QStringLiteral("line1\r\nline2"));
        QCOMPARE(back->StoredFullName(), QStringLiteral(".Имя"));
        QVERIFY(back->Enabled());
        QVERIFY(!back->Visible());
        QVERIFY(back->Selected());

        // Without UTF8 the note and text are in the 8-bit code page.
        back->SetUTF8(false);
        TXMLTree tree8;
        QVERIFY(back->SaveToXML(tree8.AddNode("BaseListItem")));
        QVERIFY(tree8.Text().contains("Text=\"\xd2\xe5\xea\xf1\xf2\""));
    }

    void readingItemAttributes()
    {
        TXMLTree tree;
        auto item = TBaseItem::Make<TBaseListItem>();
        // A "||" typed into a note comes back as a line break; missing flags read as false.
        QVERIFY(item->LoadFromXML(Parse(tree, "<BaseListItem Note=\"a||b||\" Text=\"t\"/>")));
        QCOMPARE(item->Note(), QStringLiteral("a\r\nb\r\n"));
        QVERIFY(!item->Enabled());
        QVERIFY(!item->Visible());
        QVERIFY(!item->Expanded());

        // Another element name: nothing is read.
        item->SetText(QStringLiteral("kept"));
        QVERIFY(!item->LoadFromXML(Parse(tree, "<Other Text=\"x\"/>")));
        QCOMPARE(item->Text(), QStringLiteral("kept"));
        QVERIFY(!item->LoadFromXML(nullptr));

        // Flags read leniently; a text that is no number is shown and gives 0.
        TPromptLog prompts;
        QVERIFY(item->LoadFromXML(
            Parse(tree, "<baselistitem Enabled=\" 1 \" Visible=\"1-2\" Expanded=\"x5\"/>")));
        QVERIFY(item->Enabled());
        QVERIFY(!item->Visible());
        QVERIFY(item->Expanded());
        QCOMPARE(prompts.Entries.size(), 1);
        QCOMPARE(prompts.Entries.first().Msg, QStringLiteral("1-2"));

        // Text that is not UTF-8 was written in the code page.
        QVERIFY(
            item->LoadFromXML(Parse(tree, "<BaseListItem Text=\"\xcf\xe5\xf2\xf0\xee\xe2\"/>")));
        QCOMPARE(item->Text(), QStringLiteral("Петров"));
    }

    void namesReadFromXMLAreMadeUnique()
    {
        auto list = TBaseItem::Make<TBaseList>();
        TBaseItem::New<TBaseListItem>(list.get())->SetName(QStringLiteral("A"));
        auto* second = TBaseItem::New<TBaseListItem>(list.get());
        TXMLTree tree;
        QVERIFY(second->LoadFromXML(Parse(tree, "<BaseListItem Name=\" a \"/>")));
        QCOMPARE(second->Name(), QStringLiteral(" a _01"));
    }

    void textSnapshot()
    {
        auto item = TBaseItem::Make<TBaseListItem>();
        item->SetText(QStringLiteral("Снимок"));
        QVERIFY(item->Modify());
        const QString text = item->XMLText();
        QVERIFY(text.startsWith(QStringLiteral("<BaseListItem ")));
        QVERIFY(item->Modify()); // kept as it was

        auto copy = TBaseItem::Make<TBaseListItem>();
        QVERIFY(copy->LoadFromXMLText(text));
        QCOMPARE(copy->Text(), QStringLiteral("Снимок"));
        QVERIFY(!copy->Modify());
        QVERIFY(!copy->LoadFromXMLText(QString()));
        QVERIFY(!copy->LoadFromXMLText(QStringLiteral("<Other/>")));
        QVERIFY_THROWS_EXCEPTION(EXMLParseError, copy->LoadFromXMLText(QStringLiteral("<>")));
    }

    void assignCopiesTheItemPart()
    {
        auto a = TBaseItem::Make<TBaseListItem>();
        a->SetName(QStringLiteral("name"));
        a->SetText(QStringLiteral("text"));
        a->SetNote(QStringLiteral("note"));
        a->SetEnabled(false);
        auto b = TBaseItem::Make<TBaseListItem>();
        b->Assign(a.get());
        QCOMPARE(b->Text(), QStringLiteral("text"));
        QCOMPARE(b->Note(), QStringLiteral("note"));
        QVERIFY(!b->Enabled());
        QCOMPARE(b->Name(), QString());
        b->Assign(nullptr); // nothing
        QCOMPARE(b->Text(), QStringLiteral("text"));
    }

    void moveToOwner()
    {
        auto one = TBaseItem::Make<TBaseMoveList>();
        auto two = TBaseItem::Make<TBaseMoveList>();
        auto* a = TBaseItem::New<TBaseListItem>(one.get());
        auto* b = TBaseItem::New<TBaseListItem>(two.get());
        auto* c = TBaseItem::New<TBaseListItem>(two.get());

        QVERIFY(a->MoveToOwner(two.get(), 1, 0));
        QCOMPARE(one->Count(), 0);
        QCOMPARE(two->IndexOfItem(a), 0);
        QCOMPARE(a->Owner(), two.get());
        QVERIFY(c->MoveToOwner(one.get(), 0, 5)); // mode 0: at the end, index unused
        QCOMPARE(one->IndexOfItem(c), 0);
        QVERIFY(c->MoveToOwner(two.get(), 2, 1));
        QCOMPARE(two->IndexOfItem(c), 1);
        QCOMPARE(two->IndexOfItem(b), 2);

        // Not into itself nor below itself.
        auto* sub = TBaseItem::New<TBaseMoveList>(two.get());
        QVERIFY(!two->CanMove(two.get()));
        QVERIFY(!two->CanMove(nullptr));
        QVERIFY(!sub->MoveTo(sub, 0, -1));
        auto outer = TBaseItem::Make<TBaseMoveList>();
        QVERIFY(!outer->CanMoveTo(nullptr));

        // A position outside the list fails but leaves the item usable.
        QVERIFY_THROWS_EXCEPTION(EItemIndexError, b->MoveToOwner(one.get(), 2, 7));
        QCOMPARE(b->Owner(), one.get());
        QCOMPARE(b->LockCount(), 0);

        b->SetIndex(0);
        QCOMPARE(one->IndexOfItem(b), 0);
        QCOMPARE(c->Index(), 1);
        QCOMPARE(TBaseItem::Make<TBaseListItem>()->Index(), -1);
    }
};

QTEST_GUILESS_MAIN(TestBaseItem)
#include "tst_baseitem.moc"
