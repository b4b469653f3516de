// The directory file: its layout byte for byte, round trips, birthdays under
// another locale, and loads that fail over to the backup.
#include "directory/manlist.h"
#include "tests/common/files.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using test::ReadFile;
using test::WriteFile;

namespace {

QByteArray U(const char* utf8)
{
    return QByteArray(utf8);
}

const QByteArray kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
    "<ManList Note=\"\" Text=\"TManList\" Enabled=\"1\" Visible=\"1\" Name=\"\" "
    "FullName=\"\" Expanded=\"1\" Selected=\"0\">\r\n";
const QByteArray kItemHead = "<ManItem Note=\"\" Text=\"X\" Enabled=\"1\" Visible=\"1\" Name=\"\" "
                             "FullName=\".\" Expanded=\"1\" Selected=\"0\"";

// A file of one entry with the given attributes after "Selected".
QByteArray OneEntry(const QByteArray& tail)
{
    return kHead + "  <BaseListItem>\r\n    " + kItemHead + tail +
           " />\r\n  </BaseListItem>\r\n"
           "</ManList>\r\n";
}

} // namespace

class TestManListFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file, backup;

private slots:
    void init()
    {
        QDir d(dir.path());
        for (const QString& f : d.entryList(QDir::Files))
            d.remove(f);
        file = dir.filePath(QStringLiteral("kelvor.xml"));
        backup = dir.filePath(QStringLiteral("kelvor.~xml"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }

    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void layoutByteForByte()
    {
        auto list = TBaseItem::Make<TManList>();
        list->Add(QStringLiteral("Петров П.П."), true, 0);
        const int p = list->Add(QStringLiteral("Иванова Анна"), false, 42285.580723159724);
        list->Items(p)->SetFootLength(250);
        list->Items(p)->SetNote(QStringLiteral("строка 1\r\nстрока 2"));
        QVERIFY(list->SaveToFile(file));
        // Text and note as UTF-8, the rest in the 8-bit code page; the
        // birthday with the locale's decimal separator.
        QCOMPARE(ReadFile(file),
                 kHead +
                     "  <BaseListItem>\r\n"
                     "    <ManItem Note=\"\" Text=\"" +
                     U("Петров П.П.") +
                     "\" Enabled=\"1\" Visible=\"1\" Name=\"\" FullName=\".\" Expanded=\"1\" "
                     "Selected=\"0\" IsDoctor=\"1\" FootLength=\"0\" Birthday=\"0\" />\r\n"
                     "    <ManItem Note=\"" +
                     U("строка 1||строка 2") + "\" Text=\"" + U("Иванова Анна") +
                     "\" Enabled=\"1\" Visible=\"1\" Name=\"\" FullName=\".\" Expanded=\"1\" "
                     "Selected=\"0\" IsDoctor=\"0\" FootLength=\"250\" "
                     "Birthday=\"42285,5807231597\" />\r\n"
                     "  </BaseListItem>\r\n"
                     "</ManList>\r\n");
    }

    void emptyDirectory()
    {
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(ReadFile(file), kHead + "  <BaseListItem />\r\n</ManList>\r\n");
        list->Add(QStringLiteral("x"), true, 0);
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(list->Count(), 0);
    }

    void roundTrip()
    {
        auto list = TBaseItem::Make<TManList>();
        // Quotes and brackets once broke the file.
        const QStringList names{QStringLiteral("Иван \"Ваня\" <Петров> & сын"),
                                QStringLiteral("Ёлкин-Палкин"), QStringLiteral("Smith, John")};
        for (int i = 0; i < names.size(); ++i) {
            const int p = list->Add(names[i], i == 0, 32874 + i * 1000.5);
            list->Items(p)->SetFootLength(240 + i);
            list->Items(p)->SetNote(QStringLiteral("«заметка» %1\r\n<b>&amp;</b> || x").arg(i));
        }
        QVERIFY(list->SaveToFile(file));
        QVERIFY(!list->Modify());

        QLocale::setDefault(QLocale::c()); // read under another locale
        auto back = TBaseItem::Make<TManList>();
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(back->LoadedFileName(), file);
        QCOMPARE(back->Count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            const TManItem* a = list->Items(i);
            const TManItem* b = back->Items(i);
            QVERIFY(b);
            QCOMPARE(b->Text(), names[i]);
            QCOMPARE(b->IsDoctor(), a->IsDoctor());
            QCOMPARE(b->FootLength(), a->FootLength());
            QCOMPARE(b->Birthday(), a->Birthday());
            // A "||" typed into a note comes back as a line break.
            QCOMPARE(b->Note(),
                     QString(a->Note()).replace(QLatin1String("||"), QLatin1String("\r\n")));
            QCOMPARE(b->StoredFullName(), QStringLiteral("."));
        }
        QVERIFY(!back->Modify());

        // Saved again under this locale, the same entries with a point.
        QVERIFY(back->SaveToFile(file));
        QVERIFY(ReadFile(file).contains("Birthday=\"33874.5\""));
        QCOMPARE(ReadFile(backup).count("Birthday=\"33874,5\""), 1);
    }

    void birthdaysWithEitherSeparator_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("birthday");
        QTest::newRow("comma") << QByteArray("32874,5") << 32874.5;
        QTest::newRow("point") << QByteArray("32874.5") << 32874.5;
        QTest::newRow("whole") << QByteArray("32874") << 32874.0;
        QTest::newRow("blanks and exponent") << QByteArray(" 3,28745E4 ") << 32874.5;
        QTest::newRow("none") << QByteArray("0") << 0.0;
    }

    void birthdaysWithEitherSeparator()
    {
        QFETCH(QByteArray, text);
        QFETCH(double, birthday);
        WriteFile(file, OneEntry(" IsDoctor=\"0\" FootLength=\"1\" Birthday=\"" + text + "\""));
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(list->Items(0)->Birthday(), birthday);
    }

    void missingKindAndLengthReadAsZero()
    {
        WriteFile(file, OneEntry(" Birthday=\"0\""));
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->LoadFromFile(file));
        QVERIFY(!list->Items(0)->IsDoctor());
        QCOMPARE(list->Items(0)->FootLength(), 0);
        QCOMPARE(list->Items(0)->Text(), QStringLiteral("X"));
    }

    void badBirthdayFallsBackToBackup_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("missing") << QByteArray(" IsDoctor=\"1\"");
        QTest::newRow("not a number") << QByteArray(" Birthday=\"01.05.1991\"");
        QTest::newRow("two separators") << QByteArray(" Birthday=\"1.5,5\"");
        QTest::newRow("empty") << QByteArray(" Birthday=\"\"");
        QTest::newRow("infinite") << QByteArray(" Birthday=\"1E999\"");
        QTest::newRow("nan") << QByteArray(" Birthday=\"NAN\"");
    }

    void badBirthdayFallsBackToBackup()
    {
        QFETCH(QByteArray, tail);
        auto good = TBaseItem::Make<TManList>();
        good->Add(QStringLiteral("Сохранённый"), false, 30000);
        QVERIFY(good->SaveToFile(backup));
        WriteFile(file, OneEntry(tail));
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(list->LoadedFileName(), backup);
        QCOMPARE(list->FileName(), file);
        QCOMPARE(list->Count(), 1);
        QCOMPARE(list->Items(0)->Text(), QStringLiteral("Сохранённый"));
    }

    void filesAndBackup()
    {
        auto list = TBaseItem::Make<TManList>();
        // A missing file and no backup: nothing is loaded.
        QVERIFY(!list->LoadFromFile(file));
        QVERIFY(list->FileName().isEmpty());

        list->Add(QStringLiteral("Первый"), true, 0);
        QVERIFY(list->SaveToFile(file));
        const QByteArray first = ReadFile(file);
        list->Add(QStringLiteral("Второй"), true, 0);
        QVERIFY(list->SaveToFile(file));
        QCOMPARE(ReadFile(backup), first);

        // A damaged file: the backup is read, the file name stays.
        WriteFile(file, "<ManList><BaseListItem><>");
        auto back = TBaseItem::Make<TManList>();
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(back->Count(), 1);
        QCOMPARE(back->FileName(), file);

        // A file cut short would lose entries: the backup is read.
        WriteFile(file, ReadFile(backup).left(ReadFile(backup).size() - 40));
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(back->LoadedFileName(), backup);
        QCOMPARE(back->Count(), 1);

        // An empty file loads as an unchanged list.
        WriteFile(file, QByteArray());
        QFile::remove(backup);
        QVERIFY(back->LoadFromFile(file));
        QCOMPARE(back->Count(), 1);
    }

    void namesWithBlanksAroundThem()
    {
        // Found by fuzzing: a name read with blanks around it is made unique
        // untrimmed (" a_01") and trimmed the next time ("a_01"), so names
        // of items may change from one load to the next; the people do not.
        WriteFile(file,
                  "<ManList><BaseListItem><ManItem Name=\"a\" Birthday=\"1\"/>"
                  "<ManList Name=\"\ta\"><BaseListItem/></ManList>"
                  "<ManList Name=\"a_01\"><BaseListItem/></ManList></BaseListItem></ManList>");
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(static_cast<TBaseListItem*>(list->BaseItems(1))->Name(), QStringLiteral(" a_01"));
        QVERIFY(list->SaveToFile(file));
        auto again = TBaseItem::Make<TManList>();
        QVERIFY(again->LoadFromFile(file));
        QCOMPARE(static_cast<TBaseListItem*>(again->BaseItems(1))->Name(), QStringLiteral("a_01"));
        QCOMPARE(static_cast<TBaseListItem*>(again->BaseItems(2))->Name(),
                 QStringLiteral("a_01_01"));
        QCOMPARE(again->Count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(again->BaseItems(i)->Text(), list->BaseItems(i)->Text());
        QCOMPARE(again->Items(0)->Birthday(), 1.0);
    }

    void fileOfAnEarlierVersion()
    {
        // Written by hand as the earlier program did: LF line breaks, Windows-1251
        // where this one writes UTF-8, "&" in a name.
        WriteFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<ManList Text=\"TManList\">\n"
                        "<BaseListItem>\n<ManItem Note=\"\" Text=\"\xcf\xe5\xf2\xf0\xee\xe2 & Co\" "
                        "Enabled=\"1\" Visible=\"1\" Name=\"\" FullName=\".\" Expanded=\"1\" "
                        "Selected=\"0\" IsDoctor=\"1\" FootLength=\"0\" Birthday=\"0\"/>\n"
                        "</BaseListItem>\n</ManList>\n");
        auto list = TBaseItem::Make<TManList>();
        QVERIFY(list->LoadFromFile(file));
        QCOMPARE(list->Items(0)->Text(), QStringLiteral("Петров & Co"));
        QVERIFY(list->Items(0)->IsDoctor());
    }

    void fileName()
    {
        qputenv("KELVOR_DATA_DIR", dir.path().toLocal8Bit());
        QCOMPARE(QFileInfo(ManListFileName()).absolutePath(),
                 QFileInfo(dir.path()).absoluteFilePath());
        QVERIFY(ManListFileName().endsWith(QLatin1String(".xml")));
        qunsetenv("KELVOR_DATA_DIR");
    }
};

QTEST_GUILESS_MAIN(TestManListFile)
#include "tst_manlistfile.moc"
