// Persistent lists: list operations, unique names, the XML layout of a list,
// and saving and loading files with the backup.
#include "persist/baselist.h"
#include "persist/errors.h"
#include "tests/common/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using test::ReadFile;
using test::WriteFile;

namespace {

// An item class that is never registered.
class TUnregistered : public TBaseListItem {
    KELVOR_ITEM_CLASS(TUnregistered)
protected:
    explicit TUnregistered(TBaseItem* owner) : TBaseListItem(owner) {}
};
KELVOR_DEFINE_ITEM_CLASS(TUnregistered, TBaseListItem)

// An item that cannot be written.
class TFailing : public TBaseListItem {
public:
    explicit TFailing(TBaseItem* owner) : TBaseListItem(owner) {}
    bool SaveToXML(TXMLNode*) override { throw EPersistError("cannot write"); }
};

std::unique_ptr<TBaseList> ListOf(const QStringList& names)
{
    auto list = TBaseItem::Make<TBaseList>();
    for (const QString& n : names)
        list->AddName(n);
    return list;
}

QStringList Names(const TBaseList& list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names.append(static_cast<TBaseListItem*>(list.BaseItems(i))->Name());
    return names;
}

const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

} // namespace

class TestBaseList : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file, backup;

private slots:
    void init()
    {
        QDir d(dir.path());
        for (const QString& f : d.entryList(QDir::Files | QDir::Hidden))
            d.remove(f);
        file = dir.filePath(QStringLiteral("people.xml"));
        backup = dir.filePath(QStringLiteral("people.~xml"));
    }

    void listOperations()
    {
        auto list = ListOf({QStringLiteral("A"), QStringLiteral("B")});
        QCOMPARE(list->AddName(QStringLiteral("C"), &TBaseList::ClassInfo), 2);
        QCOMPARE(list->IndexOfName(QStringLiteral("c")), 2);
        QCOMPARE(list->IndexOfName(QStringLiteral("c"), &TBaseList::ClassInfo), 2);
        QCOMPARE(list->IndexOfName(QStringLiteral("A"), &TBaseList::ClassInfo), -1);
        QCOMPARE(list->IndexOfName(QString()), -1);
        static_cast<TBaseListItem*>(list->BaseItems(1))->SetText(QStringLiteral("Бета"));
        QCOMPARE(list->IndexOfText(QStringLiteral("БЕТА")), 1);
        QCOMPARE(list->IndexOfText(QStringLiteral("A")), 0); // the name stands in for the text

        TStringItems strings{{QStringLiteral("old"), nullptr}};
        list->GetItemList(strings, &TBaseList::ClassInfo);
        QCOMPARE(strings.size(), 1);
        QCOMPARE(strings.first().Text, QStringLiteral("C"));
        QCOMPARE(strings.first().Item, list->BaseItems(2));

        list->Delete(0);
        QCOMPARE(Names(*list), QStringList({QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY_THROWS_EXCEPTION(EItemIndexError, list->Delete(2));
        QVERIFY_THROWS_EXCEPTION(EItemIndexError, list->BaseItems(-1));
        int changes = 0;
        list->OnChange = [&](TBaseItem*) { ++changes; };
        list->Clear();
        QCOMPARE(list->Count(), 0);
        QCOMPARE(changes, 1); // once, at the end
    }

    void createUniqueName_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unique");
        QTest::newRow("free") << QStringList{"A"} << "B"
                              << "B";
        QTest::newRow("next number") << QStringList{"A", "A_01"} << "A"
                                     << "A_02";
        QTest::newRow("letter case") << QStringList{"a"} << "A"
                                     << "A_01";
        QTest::newRow("zero counts on") << QStringList{"0", "1"} << "0"
                                        << "2";
        QTest::newRow("untrimmed name kept") << QStringList{"B"} << " B "
                                             << " B _01";
        QTest::newRow("trimmed when free") << QStringList{"A"} << " B "
                                           << "B";
        QTest::newRow("empty") << QStringList{"A"} << "  "
                               << "";
        QStringList many{"N"};
        for (int i = 1; i < 100; ++i)
            many.append(QStringLiteral("N_%1").arg(i, 2, 10, QLatin1Char('0')));
        QTest::newRow("three digits") << many << "N"
                                      << "N_100";
    }

    void createUniqueName()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        QFETCH(QString, unique);
        QCOMPARE(ListOf(taken)->CreateUniqueName(name), unique);
    }

    void itemsWithoutNameMatchNoName()
    {
        // A plain item has no name; once it made every name look taken, and
        // making a name unique never ended.
        auto list = TBaseItem::Make<TBaseList>();
        TBaseItem::New<TBaseItem>(list.get());
        QCOMPARE(list->IndexOfName(QStringLiteral("x")), -1);
        QCOMPARE(list->CreateUniqueName(QStringLiteral("x")), QStringLiteral("x"));
        QCOMPARE(list->AddName(QStringLiteral("x")), 1);
    }

    void xmlLayoutOfAList()
    {
        auto list = TBaseItem::Make<TBaseList>();
        QCOMPARE(list->XMLIdentList(), QStringLiteral("BaseListItem"));
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(ReadFile(file),
                 kDecl + "<BaseList Note=\"\" Text=\"TBaseList\" Enabled=\"1\" Visible=\"1\" "
                         "Name=\"\" FullName=\"\" Expanded=\"1\" Selected=\"0\">\r\n"
                         "  <BaseListItem />\r\n"
                         "</BaseList>\r\n");

        list->AddName(QStringLiteral("a"));
        TBaseItem::New<TUnregistered>(list.get()); // not written
        auto* sub = TBaseItem::New<TBaseList>(list.get());
        sub->SetName(QStringLiteral("sub"));
        sub->AddName(QStringLiteral("b"));
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(
            ReadFile(file),
            kDecl + "<BaseList Note=\"\" Text=\"TBaseList\" Enabled=\"1\" Visible=\"1\" Name=\"\" "
                    "FullName=\"\" Expanded=\"1\" Selected=\"0\">\r\n"
                    "  <BaseListItem>\r\n"
                    "    <BaseListItem Note=\"\" Text=\"a\" Enabled=\"1\" Visible=\"1\" Name=\"a\" "
                    "FullName=\".a\" Expanded=\"1\" Selected=\"0\" />\r\n"
                    "    <BaseList Note=\"\" Text=\"sub\" Enabled=\"1\" Visible=\"1\" Name=\"sub\" "
                    "FullName=\".sub\" Expanded=\"1\" Selected=\"0\">\r\n"
                    "      <BaseListItem>\r\n"
                    "        <BaseListItem Note=\"\" Text=\"b\" Enabled=\"1\" Visible=\"1\" "
                    "Name=\"b\" FullName=\".sub.b\" Expanded=\"1\" Selected=\"0\" />\r\n"
                    "      </BaseListItem>\r\n"
                    "    </BaseList>\r\n"
                    "  </BaseListItem>\r\n"
                    "</BaseList>\r\n");

        // Nested lists come back as lists.
        auto back = TBaseItem::Make<TBaseList>();
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(Names(*back), QStringList({QStringLiteral("a"), QStringLiteral("sub")}));
        auto* subBack = dynamic_cast<TBaseList*>(back->BaseItems(1));
        QVERIFY(subBack);
        QCOMPARE(Names(*subBack), QStringList({QStringLiteral("b")}));
        QVERIFY(!back->Modify());
    }

    void loadingSkipsUnknownElements()
    {
        WriteFile(file, kDecl + "<BaseList Text=\"x\"><BaseListItem><Unknown Name=\"u\"/>"
                                "<BaseListItem Name=\"a\"/><BaseListItem Name=\"b\"/>"
                                "</BaseListItem></BaseList>");
        auto list = ListOf({QStringLiteral("old")});
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(Names(*list), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(list->Text(), QStringLiteral("x"));
    }

    void emptyAndMissingItemLists()
    {
        auto list = ListOf({QStringLiteral("old")});
        WriteFile(file, "<BaseList><BaseListItem /></BaseList>");
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(list->Count(), 0);

        // Without the item list the load fails.
        list->AddName(QStringLiteral("old"));
        WriteFile(file, "<BaseList></BaseList>");
        QVERIFY(!list->LoadFromFile(file));

        // A document without the list element: nothing is loaded, the items stay.
        list->AddName(QStringLiteral("kept"));
        WriteFile(file, "<Other/>");
        QVERIFY(list->LoadFromFile(file));
        QVERIFY(Names(*list).contains(QStringLiteral("kept")));
    }

    void backupNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backupName");
        QTest::newRow("extension") << "/d/people.xml"
                                   << "/d/people.~xml";
        QTest::newRow("two dots") << "/d/a.b.xml"
                                  << "/d/a.b.~xml";
        QTest::newRow("none") << "/d.x/people"
                              << "";
        QTest::newRow("already a backup") << "/d/people.~xml"
                                          << "";
        QTest::newRow("bare dot") << "/d/people."
                                  << "";
    }

    void backupNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, backupName);
        QCOMPARE(TBaseList::BackupFileName(name), backupName);
    }

    void secondSaveKeepsTheFirstAsBackup()
    {
        auto list = ListOf({QStringLiteral("first")});
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(ReadFile(backup), QByteArray()); // no file before: an empty backup
        const QByteArray first = ReadFile(file);
        list->AddName(QStringLiteral("second"));
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(ReadFile(backup), first);
        QVERIFY(ReadFile(file).contains("second"));
        QVERIFY(list->FileName().isEmpty()); // saving does not set it
        QVERIFY(!list->Modify());
        QVERIFY(!list->SaveToFile());                                // no name at all
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no stray temporaries
    }

    void damagedFileFallsBackToBackup()
    {
        auto list = ListOf({QStringLiteral("good")});
        QVERIFY(list->SaveToFile(file));
        QVERIFY(list->SaveToFile(file));
        WriteFile(file, "<BaseList><BaseListItem><>");
        auto back = TBaseItem::Make<TBaseList>();
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(Names(*back), QStringList({QStringLiteral("good")}));
        QCOMPARE(back->FileName(), file);
        QCOMPARE(back->LoadedFileName(), backup);
    }

    void missingFile()
    {
        auto list = ListOf({QStringLiteral("kept")});
        QVERIFY(!list->LoadFromFile(file));
        QVERIFY(list->FileName().isEmpty());
        QCOMPARE(Names(*list), QStringList({QStringLiteral("kept")}));
    }

    void missingFileFallsBackToBackup()
    {
        // What a crash between the rotation and the new file leaves behind.
        auto list = ListOf({QStringLiteral("good")});
        QVERIFY(list->SaveToFile(file));
        QVERIFY(list->SaveToFile(file));
        QVERIFY(QFile::remove(file));
        auto back = TBaseItem::Make<TBaseList>();
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(Names(*back), QStringList({QStringLiteral("good")}));
        QCOMPARE(back->FileName(), file);

        // The next save writes the file and keeps the good backup.
        const QByteArray good = ReadFile(backup);
        back->AddName(QStringLiteral("new"));
        QVERIFY(back->SaveToFile(file));
        QCOMPARE(ReadFile(backup), good);
        QVERIFY(ReadFile(file).contains("new"));
    }

    void emptyFile()
    {
        WriteFile(file, QByteArray());
        auto list = ListOf({QStringLiteral("kept")});
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(Names(*list), QStringList({QStringLiteral("kept")}));
        QCOMPARE(list->FileName(), file);

        // With a backup beside it, the backup holds the last good content.
        QVERIFY(ListOf({QStringLiteral("good")})->SaveToFile(backup));
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(Names(*list), QStringList({QStringLiteral("good")}));
        list->AddName(QStringLiteral("new"));
        QVERIFY(list->SaveToFile(file));
        QVERIFY(ReadFile(backup).contains("good")); // not replaced by the empty file
    }

    void failedSaveKeepsTheFiles()
    {
        auto list = ListOf({QStringLiteral("good")});
        QVERIFY(list->SaveToFile(file));
        QVERIFY(list->SaveToFile(file));
        const QByteArray main = ReadFile(file), old = ReadFile(backup);
        TBaseItem::New<TFailing>(list.get());
        QVERIFY(!list->SaveToFile(file));
        QCOMPARE(ReadFile(file), main);
        QCOMPARE(ReadFile(backup), old);
        QVERIFY(!ListOf({})->SaveToFile(dir.filePath(QStringLiteral("no/such/people.xml"))));
        QVERIFY(!ListOf({})->SaveToFile(dir.path()));
    }

    void neverSavedOverFilesItFailedToLoad()
    {
        WriteFile(file, "<BaseList><BaseListItem><damaged");
        WriteFile(backup, "<BaseList><BaseListItem><damaged too");
        auto list = TBaseItem::Make<TBaseList>();
        QVERIFY(!list->LoadFromFile(file));
        list->AddName(QStringLiteral("new"));
        QVERIFY(!list->SaveToFile(file));
        QCOMPARE(ReadFile(file), QByteArray("<BaseList><BaseListItem><damaged"));
        QCOMPARE(ReadFile(backup), QByteArray("<BaseList><BaseListItem><damaged too"));
        // Saving elsewhere is fine; a good load of the file lifts the guard.
        QVERIFY(list->SaveToFile(dir.filePath(QStringLiteral("other.xml"))));
        QVERIFY(ListOf({QStringLiteral("fixed")})->SaveToFile(backup));
        QVERIFY(list->LoadFromFile(file));
        QVERIFY(list->SaveToFile(file));
    }

    void damagedFileWithoutBackupIsKeptAsBackup()
    {
        WriteFile(file, "<BaseList><damaged");
        auto list = TBaseItem::Make<TBaseList>();
        QVERIFY(!list->LoadFromFile(file));
        list->AddName(QStringLiteral("new"));
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(ReadFile(backup), QByteArray("<BaseList><damaged"));
    }

    // A file that cannot be read whole is copied byte for byte beside itself
    // (dated name) before anything is written over it, with or without a
    // backup to fall back on; two saves later the copy is still there.
    // Loading alone copies nothing.
    void damagedFileIsCopiedWhole_data()
    {
        QTest::addColumn<bool>("withBackup");
        QTest::newRow("no backup") << false;
        QTest::newRow("backup") << true;
    }

    void damagedFileIsCopiedWhole()
    {
        QFETCH(bool, withBackup);
        if (withBackup)
            QVERIFY(ListOf({QStringLiteral("good")})->SaveToFile(backup));
        const QByteArray damaged = kDecl + "<BaseList><BaseListItem Name=\"a\"/>"
                                           "<BaseListItem Name=\"b\"/><BaseListItem <\xff\xfe rest";
        WriteFile(file, damaged);
        auto list = TBaseItem::Make<TBaseList>();
        QCOMPARE(list->LoadFromFile(file), withBackup);
        QVERIFY(list->FoundDamaged());
        QVERIFY(list->DamagedCopy().isEmpty()); // a reader leaves no copies behind
        list->AddName(QStringLiteral("new"));
        QVERIFY(list->SaveToFile(dir.filePath(QStringLiteral("elsewhere.xml"))));
        QVERIFY(list->DamagedCopy().isEmpty());
        QVERIFY(list->SaveToFile(file)); // copies first
        const QString copy = list->DamagedCopy();
        QVERIFY(!copy.isEmpty());
        QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(file).absolutePath());
        QVERIFY(QFileInfo(copy).fileName().startsWith(QStringLiteral("people.xml.")));
        QVERIFY(copy.endsWith(QStringLiteral(".damaged")));
        QCOMPARE(ReadFile(copy), damaged);
        QVERIFY(!list->DamagedCopyFailed());
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(list->DamagedCopy(), copy); // once
        QCOMPARE(ReadFile(copy), damaged);

        // A second damaged load in the same second gets a name of its own.
        WriteFile(file, damaged);
        auto again = TBaseItem::Make<TBaseList>();
        again->LoadFromFile(file);
        QVERIFY(again->KeepDamagedCopy());
        QVERIFY(again->DamagedCopy() != copy);
        QCOMPARE(ReadFile(again->DamagedCopy()), damaged);
        QCOMPARE(ReadFile(copy), damaged);

        // A good file, an empty one and a missing one are not copied.
        QVERIFY(ListOf({QStringLiteral("good")})->SaveToFile(file));
        QVERIFY(again->LoadFromFile(file));
        QVERIFY(!again->FoundDamaged());
        WriteFile(file, QByteArray());
        again->LoadFromFile(file);
        QVERIFY(!again->FoundDamaged());
        QVERIFY(QFile::remove(file));
        again->LoadFromFile(file);
        QVERIFY(!again->FoundDamaged());
        QVERIFY(again->DamagedCopy().isEmpty());
    }

    void assignCopiesItems()
    {
        auto source = ListOf({QStringLiteral("a"), QStringLiteral("b")});
        static_cast<TBaseListItem*>(source->BaseItems(1))->SetText(QStringLiteral("Бэ"));
        auto target = ListOf({QStringLiteral("old")});
        target->Assign(source.get());
        QCOMPARE(Names(*target), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(target->BaseItems(1)->Text(), QStringLiteral("Бэ"));
        QCOMPARE(target->LockCount(), 0);
        target->Assign(target.get()); // onto itself: nothing lost
        QCOMPARE(Names(*target), QStringList({QStringLiteral("a"), QStringLiteral("b")}));

        // From an item that is no list: only the item part.
        auto item = TBaseItem::Make<TBaseListItem>();
        item->SetText(QStringLiteral("t"));
        target->Assign(item.get());
        QCOMPARE(target->Text(), QStringLiteral("t"));
        QCOMPARE(target->Count(), 2);
    }

    void sortSettingsAndRefresh()
    {
        auto list = ListOf({QStringLiteral("a")});
        list->SetModify(false);
        list->SetSortName(QStringLiteral("Name"));
        list->SetSortType(sdUp);
        QVERIFY(list->Modify());
        list->SetModify(false);
        list->SetSortName(QStringLiteral("NAME")); // same ignoring letter case
        QVERIFY(!list->Modify());
        QVERIFY(list->Refresh());
    }
};

QTEST_GUILESS_MAIN(TestBaseList)
#include "tst_baselist.moc"
