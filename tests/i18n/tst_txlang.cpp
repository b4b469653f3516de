// Language tables: sections, normalised names, the fallbacks of a lookup,
// "||" line breaks and loading several files.
#include "i18n/txlang.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
    return path;
}

} // namespace

class TestTxLang : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void normalizedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("plain") << "Hello"
                               << "Hello";
        QTest::newRow("trimmed, inner blank") << "  Main Title "
                                              << "Main_Title";
        QTest::newRow("signs inside the range") << "a:b@[c]_`z"
                                                << "a:b@[c]_`z";
        QTest::newRow("signs outside") << "a-b.c{d}~"
                                       << "a_b_c_d__";
        QTest::newRow("Cyrillic") << "Русский"
                                  << "_______";
    }

    void normalizedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QCOMPARE(TxLang::NormalizeName(name), normalized);
    }

    void addAndLookUp()
    {
        TxLang lang;
        QCOMPARE(lang.Add(QStringLiteral("Hello"), QStringLiteral("Привет")), 0); // "Russian"
        QCOMPARE(lang.SectionName(0), QStringLiteral("Russian"));
        lang.SetCurrSection(QStringLiteral("English"));
        QCOMPARE(lang.Add(QStringLiteral("HELLO"), QStringLiteral("Hello")), 0);
        QCOMPARE(lang.Add(QStringLiteral("Bye"), QStringLiteral("Bye"), QStringLiteral(" German ")),
                 1);
        QCOMPARE(lang.Count(), 2);
        QCOMPARE(lang.SectionCount(), 3);
        QCOMPARE(lang.IndexOfSection(QStringLiteral(" german")), 2);
        QVERIFY(!lang.SectionExists(QStringLiteral("French")));
        QCOMPARE(lang.GetItem(0)->FText, QStringLiteral("Привет")); // the first text stays
        QCOMPARE(lang.GetItem(0)->FValues,
                 QStringList({QStringLiteral("Привет"), QStringLiteral("Hello"), QString()}));
        QCOMPARE(lang.GetItem(1)->FValues,
                 QStringList({QString(), QString(), QStringLiteral("Bye")}));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, lang.GetItem(2));

        QCOMPARE(lang.GetValue(QStringLiteral("hello"), QStringLiteral("English")),
                 QStringLiteral("Hello"));
        // Unknown section: the current language, "Russian".
        QCOMPARE(lang.GetValue(QStringLiteral("hello"), QStringLiteral("Klingon")),
                 QStringLiteral("Привет"));
        // No text in the section: the caller's default, else the first text.
        QCOMPARE(
            lang.GetValue(QStringLiteral("Bye"), QStringLiteral("Russian"), QStringLiteral("Пока")),
            QStringLiteral("Пока"));
        QCOMPARE(lang.GetValue(QStringLiteral("Bye"), QStringLiteral("Russian")),
                 QStringLiteral("Bye"));
        QCOMPARE(lang.GetValue(QStringLiteral("Missing"), QStringLiteral("Russian"),
                               QStringLiteral("A||B")),
                 QStringLiteral("A||B"));

        lang.Delete(0);
        QCOMPARE(lang.IndexOf(QStringLiteral("Bye")), 0);
        lang.Clear();
        QCOMPARE(lang.Count(), 0);
        QCOMPARE(lang.SectionCount(), 3);
    }

    void englishWhenTheCurrentLanguageIsMissing()
    {
        TxLang lang;
        lang.Add(QStringLiteral("x"), QStringLiteral("ex"), QStringLiteral("English"));
        lang.Add(QStringLiteral("x"), QStringLiteral("iks"), QStringLiteral("German"));
        QCOMPARE(lang.GetValue(QStringLiteral("x"), QStringLiteral("French")),
                 QStringLiteral("ex"));
        const QString saved = CurrentLanguage;
        CurrentLanguage = QStringLiteral("German");
        QCOMPARE(lang.GetValue(QStringLiteral("x"), QStringLiteral("French")),
                 QStringLiteral("iks"));
        CurrentLanguage = saved;
    }

    void loadsAFile()
    {
        const QString file = WriteFile(dir, QStringLiteral("Resources.lng"),
                                       "ignored=before any section\r\n"
                                       "[Russian]\r\n"
                                       "; a comment\r\n"
                                       "  Hello = " +
                                           QStringLiteral("Привет").toUtf8() +
                                           "  \r\n"
                                           "Main Title=" +
                                           QStringLiteral("Главное||окно").toUtf8() +
                                           "\n"
                                           "no equals sign\n"
                                           "Expr=a=b\n"
                                           "\n"
                                           "[ English ]\r"
                                           "Hello=Hello\r"
                                           "[\xd0\xf3\xf1\xf1\xea\xe8\xe9]\n" // "Русский"
                                           "Hello=?\n"
                                           "[Legacy]\n"
                                           "Hello=\xcf\xf0\xe8\xe2\xe5\xf2\n");
        TxLang lang;
        QVERIFY(lang.LoadFromFile(file));
        QCOMPARE(lang.Count(), 3);
        QVERIFY(lang.IndexOf(QStringLiteral("ignored")) < 0);
        QCOMPARE(lang.GetValue(QStringLiteral("Hello"), QStringLiteral("English")),
                 QStringLiteral("Hello"));
        QCOMPARE(lang.GetValue(QStringLiteral("hello"), QStringLiteral("German")),
                 QStringLiteral("Привет"));
        QCOMPARE(lang.GetValue(QStringLiteral("Main Title"), QString()),
                 QStringLiteral("Главное\r\nокно"));
        QCOMPARE(lang.GetValue(QStringLiteral("Expr"), QStringLiteral("Russian")),
                 QStringLiteral("a=b"));
        // A Cyrillic section name is stored as underscores and never found by its name.
        QVERIFY(!lang.SectionExists(QStringLiteral("Русский")));
        QVERIFY(lang.SectionExists(QStringLiteral("_______")));
        // Values that are not UTF-8 were written in the code page.
        QCOMPARE(lang.GetValue(QStringLiteral("Hello"), QStringLiteral("Legacy")),
                 QStringLiteral("Привет"));

        // Only one section.
        TxLang english;
        QVERIFY(english.LoadFromFile(file, QStringLiteral("english")));
        QCOMPARE(english.Count(), 1);
        QCOMPARE(english.SectionCount(), 1);
    }

    void secondFileKeepsSectionIndexes()
    {
        const QString first =
            WriteFile(dir, QStringLiteral("first.lng"), "[Russian]\nA=ru\n[English]\nA=en\n");
        const QString second = WriteFile(dir, QStringLiteral("second.lng"), "[English]\nB=bee\n");
        TxLang lang;
        QVERIFY(lang.LoadFromFile(first));
        QVERIFY(lang.LoadFromFile(second));
        QCOMPARE(lang.Count(), 1); // the entries of the first are gone
        QCOMPARE(lang.IndexOfSection(QStringLiteral("Russian")), 0);
        QCOMPARE(lang.IndexOfSection(QStringLiteral("English")), 1);
        QCOMPARE(lang.GetItem(0)->FValues, QStringList({QString(), QStringLiteral("bee")}));
        QCOMPARE(lang.GetValue(QStringLiteral("B"), QStringLiteral("Russian")),
                 QStringLiteral("bee"));
    }

    void missingFiles()
    {
        TxLang lang;
        lang.Add(QStringLiteral("kept"), QStringLiteral("1"));
        lang.SetFileName(dir.filePath(QStringLiteral("nothing.lng")));
        QVERIFY(!lang.LoadFromFile(dir.filePath(QStringLiteral("missing.lng"))));
        QCOMPARE(lang.Count(), 1);

        // A missing file: FileName is read instead.
        const QString fallback = WriteFile(dir, QStringLiteral("fallback.lng"), "[Russian]\nF=f\n");
        lang.SetFileName(fallback);
        QVERIFY(lang.LoadFromFile(dir.filePath(QStringLiteral("missing.lng"))));
        QCOMPARE(lang.GetValue(QStringLiteral("F"), QString()), QStringLiteral("f"));

        // Unassigned, FileName is the executable's name with ".lng" in the data folder.
        qputenv("KELVOR_DATA_DIR", dir.path().toLocal8Bit());
        TxLang plain;
        QCOMPARE(plain.FileName(), dir.filePath(QStringLiteral("tst_txlang.lng")));
        qunsetenv("KELVOR_DATA_DIR");
    }

    void globalTable()
    {
        QCOMPARE(CurrentLanguage, QStringLiteral("Russian"));
        QVERIFY(!GetGlobalLang(false));
        TxLang* lang = GetGlobalLang(true);
        QVERIFY(lang);
        QCOMPARE(GlobalLang, lang);
        QCOMPARE(GetGlobalLang(true), lang);
        delete lang;
        QVERIFY(!GlobalLang);
        QVERIFY(GetGlobalLang(true)); // freed at the end of the run
    }
};

QTEST_GUILESS_MAIN(TestTxLang)
#include "tst_txlang.moc"
