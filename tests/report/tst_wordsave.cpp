// Saving the report document: the file appears only when complete, failures
// carry the system's reason and leave nothing behind.
#include "report/worddocument.h"
#include "tests/report/docxtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace kelvor;
using namespace kelvor::test;

namespace {

QString SaveError(const TWordDocument& ADoc, const QString& APath)
{
    try {
        ADoc.SaveAs(APath);
    } catch (const EWordError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QByteArray ReadFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Entries(const QString& ADir)
{
    return QDir(ADir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

} // namespace

class TestWordSave : public QObject {
    Q_OBJECT

private slots:
    void savesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("отчёт.docx"));
        TWordDocument first;
        first.Range().SetText(QStringLiteral("first"));
        first.SaveAs(path);
        TWordDocument second;
        BuildSampleReport(second);
        second.SaveAs(path);

        const QMap<QString, QByteArray> parts = ReadZip(ReadFile(path));
        QVERIFY(parts.value(QStringLiteral("word/document.xml")).contains("Результаты"));
        QVERIFY(!parts.value(QStringLiteral("word/document.xml")).contains(">first<"));
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("отчёт.docx")});
    }

    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QString>("relative"); // below the temporary folder
        QTest::addColumn<QString>("absolute"); // used when set
        QTest::newRow("missing folder") << QStringLiteral("missing/r.docx") << QString();
        QTest::newRow("target is a folder") << QStringLiteral("folder") << QString();
        QTest::newRow("below a file") << QStringLiteral("file.txt/r.docx") << QString();
        QTest::newRow("no name") << QString() << QString();
        QTest::newRow("read-only folder") << QStringLiteral("locked/r.docx") << QString();
        QTest::newRow("system folder") << QString() << QStringLiteral("/proc/kelvor-report.docx");
    }

    void failuresLeaveNothing()
    {
        QFETCH(QString, relative);
        QFETCH(QString, absolute);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
        QFile file(dir.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (relative.startsWith(QLatin1String("locked")) && ::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        const QString path = !absolute.isEmpty()  ? absolute
                             : relative.isEmpty() ? QString()
                                                  : dir.filePath(relative);
        const QStringList before = Entries(dir.path());

        TWordDocument doc;
        BuildSampleReport(doc);
        const QString error = SaveError(doc, path);
        QVERIFY2(!error.isEmpty(), "the save reported success");
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.size() > path.size() + 24, qPrintable(error)); // a reason follows
        qInfo("%s", qPrintable(error));

        QCOMPARE(Entries(dir.path()), before);
        QCOMPARE(Entries(dir.filePath(QStringLiteral("folder"))), QStringList());
        QCOMPARE(Entries(dir.filePath(QStringLiteral("locked"))), QStringList());
        if (!path.isEmpty() && !relative.startsWith(QLatin1String("folder")))
            QVERIFY(!QFile::exists(path));
        QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner |
                                                                          QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
    }

    void fullDiskKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.docx"));
        TWordDocument small;
        small.SaveAs(path);
        const QByteArray before = ReadFile(path);
        QVERIFY(before.size() > 0);

        TWordDocument big;
        BuildSampleReport(big); // far more than the limit below
        // Files may not grow beyond 16 KiB for the moment: the write fails as
        // on a full disk.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = 16384;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const QString error = SaveError(big, path);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY2(!error.isEmpty(), "the save reported success");
        qInfo("%s", qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("Unknown error")), qPrintable(error));
        QCOMPARE(ReadFile(path), before);
        QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("r.docx")});
    }
};

QTEST_MAIN(TestWordSave)
#include "tst_wordsave.moc"
