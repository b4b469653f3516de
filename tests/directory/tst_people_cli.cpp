// kelvor-cli people end to end: a table, JSON in list order, the backup, and
// failures with a non-zero exit.
#include "directory/manlist.h"
#include "tests/common/clirun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;

namespace {

using test::TRun;

// "kelvor-cli people …"
TRun Cli(const QStringList& args)
{
    return test::Cli(QStringList{QStringLiteral("people")} + args);
}

} // namespace

class TestPeopleCli : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        file = dir.filePath(QStringLiteral("kelvor.xml"));
        auto list = TBaseItem::Make<TManList>();
        list->Add(QStringLiteral("Петров П.П."), true, 0);
        const int p = list->Add(QStringLiteral("Иванова \"Аня\""), false,
                                ManDateFromQt(QDate(1990, 1, 1)) + 0.5);
        list->Items(p)->SetFootLength(250);
        list->Items(p)->SetNote(QStringLiteral("строка 1\r\nстрока 2"));
        QVERIFY(list->SaveToFile(file));
        QVERIFY(list->SaveToFile(file)); // a backup beside it
    }

    void json()
    {
        const TRun r = Cli({file, QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.isEmpty());
        QJsonParseError error;
        const QJsonArray a = QJsonDocument::fromJson(r.out, &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(a.size(), 2);
        const QJsonObject doctor = a[0].toObject(), patient = a[1].toObject();
        QCOMPARE(doctor.keys(), QStringList({"birthday", "doctor", "footLength", "note", "text"}));
        QCOMPARE(doctor["doctor"].toBool(), true);
        QCOMPARE(doctor["text"].toString(), QStringLiteral("Петров П.П."));
        QVERIFY(doctor["birthday"].isNull());
        QCOMPARE(patient["doctor"].toBool(), false);
        QCOMPARE(patient["text"].toString(), QStringLiteral("Иванова \"Аня\""));
        QCOMPARE(patient["birthday"].toString(), QStringLiteral("1990-01-01"));
        QCOMPARE(patient["footLength"].toInt(), 250);
        QCOMPARE(patient["note"].toString(), QStringLiteral("строка 1\r\nстрока 2"));
    }

    void table()
    {
        const TRun r = Cli({file});
        QCOMPARE(r.code, 0);
        const QString out = QString::fromUtf8(r.out);
        QVERIFY(out.contains(QStringLiteral("doctor   -              0  Петров П.П.\n")));
        QVERIFY(out.contains(
            QStringLiteral("patient  1990-01-01   250  Иванова \"Аня\"  (строка 1 / строка 2)\n")));
        QVERIFY(out.endsWith(QStringLiteral("1 doctors, 1 patients\n")));
    }

    void damagedFileListsItsBackup()
    {
        const QString damaged = dir.filePath(QStringLiteral("damaged.xml"));
        QVERIFY(QFile::copy(file, dir.filePath(QStringLiteral("damaged.~xml"))));
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<ManList><>");
        f.close();
        const TRun r = Cli({damaged, QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        QCOMPARE(QJsonDocument::fromJson(r.out).array().size(), 2);
        QVERIFY(r.err.contains("listing its backup"));
    }

    void failures()
    {
        TRun r = Cli({dir.filePath(QStringLiteral("missing.xml"))});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("no such file"));
        QVERIFY(r.out.isEmpty());

        const QString bad = dir.filePath(QStringLiteral("bad.txt"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<>");
        f.close();
        r = Cli({bad});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("cannot be read"));

        QCOMPARE(Cli({}).code, 2);
        r = Cli({QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("FILE.xml"));
    }

    void numbersThatAreNoNumbersAreWarnings()
    {
        const QString odd = dir.filePath(QStringLiteral("odd.xml"));
        QFile f(odd);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<ManList><BaseListItem><ManItem Text=\"x\" FootLength=\"2-5\" Birthday=\"0\"/>"
                "</BaseListItem></ManList>");
        f.close();
        const TRun r = Cli({odd, QStringLiteral("--json")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains("\"2-5\" is not a number"));
        QCOMPARE(QJsonDocument::fromJson(r.out).array()[0].toObject()["footLength"].toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPeopleCli)
#include "tst_people_cli.moc"
