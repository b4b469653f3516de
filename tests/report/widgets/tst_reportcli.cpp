// kelvor-cli report end to end: the same document as the export in the
// program, written without a display, and clean failures.
#include "core/measures.h"
#include "core/procedure.h"
#include "report/widgets/wordreport.h"
#include "tests/common/pdfread.h"
#include "tests/report/widgets/reportfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using namespace kelvor::test;

namespace {

struct TRun {
    int code = -1;
    QString out, err;
};

// Runs kelvor-cli without a display; platform: QT_QPA_PLATFORM, empty for none.
TRun Cli(const QStringList& AArgs, const QString& APlatform = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(v));
    if (!APlatform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), APlatform);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KELVOR_CLI), AArgs);
    if (!p.waitForFinished(120000))
        qFatal("kelvor-cli did not finish");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestReportCli : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FStd;
    QString FEmpty;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The program's data folder of the runs here: no settings file, so
        // the tool computes with the same built-in settings as this process.
        qputenv("KELVOR_DATA_DIR", FDir.filePath(QStringLiteral("data")).toUtf8());
        FStd = FDir.filePath(QStringLiteral("procedure.std"));
        QVERIFY(MakeProcedure()->SaveToFile(FStd));
        FEmpty = FDir.filePath(QStringLiteral("empty.std"));
        TZazoProcedure empty;
        QVERIFY(empty.SaveToFile(FEmpty));
    }

    void writesTheProgramsReport()
    {
        const QString out = FDir.filePath(QStringLiteral("cli.docx"));
        const TRun r = Cli({QStringLiteral("report"), FStd, QStringLiteral("-o"), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(out));
        QVERIFY2(r.out.contains(QStringLiteral("settings: no settings file")), qPrintable(r.out));
        const TReport cli = ReadReport(out);
        QVERIFY2(cli.ParseError.isEmpty(), qPrintable(cli.ParseError));
        const QList<const TNode*> tables = cli.Tables();
        QCOMPARE(tables.size(), 3);
        QCOMPARE(Rows(*tables[0]).size(), 6);
        QCOMPARE(Rows(*tables[1]).size(), 2);
        // Header, the 26 parameters and the measures.
        QCOMPARE(Rows(*tables[2]).size(), 27 + static_cast<int>(MeasureInfos().size()));
        QCOMPARE(cli.Parts.keys().filter(QStringLiteral("word/media/")).size(), 4);

        // The program's export of the same file gives the same document.
        TZazoProcedure proc;
        QVERIFY(proc.LoadFromFile(FStd));
        const QString own = FDir.filePath(QStringLiteral("own.docx"));
        WriteWordReport(&proc, own);
        QCOMPARE(cli.Parts.value(QStringLiteral("word/document.xml")),
                 ReadReport(own).Parts.value(QStringLiteral("word/document.xml")));
    }

    // An output ending in .pdf (in any case) gets the A4 pages, read back by
    // poppler: the title, the patient in Cyrillic and the seances.
    void writesPdf()
    {
        const QString out = FDir.filePath(QStringLiteral("cli.PDF"));
        const TRun r = Cli({QStringLiteral("report"), FStd, QStringLiteral("-o"), out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QCOMPARE(pdfread::Pages(out), 3);
        const QString text = pdfread::Text(out);
        QVERIFY2(text.contains(QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Иванов Иван Иванович")));
        QVERIFY(text.contains(QStringLiteral("Сеанс 2")));
    }

    void help()
    {
        const TRun r = Cli({QStringLiteral("report"), QStringLiteral("--help")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("OUT.docx")));
        const TRun all = Cli({QStringLiteral("--help")});
        QCOMPARE(all.code, 0);
        QVERIFY(all.out.contains(QStringLiteral("report")));
    }

    // The other commands stay without a GUI: a platform that cannot start
    // does not stop them.
    void otherCommandsNeedNoDisplay()
    {
        const TRun r = Cli({QStringLiteral("params"), FStd}, QStringLiteral("xcb"));
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = FDir.filePath(QStringLiteral("failed.docx"));
        const QString missing = FDir.filePath(QStringLiteral("missing.std"));
        const QString gone = FDir.filePath(QStringLiteral("gone/report.docx"));
        QTest::newRow("no arguments") << QStringList{"report"} << 2 << "-o OUT.docx";
        QTest::newRow("no output") << QStringList{"report", FStd} << 2 << "-o OUT.docx";
        QTest::newRow("bad option")
            << QStringList{"report", FStd, "-o", out, "--half-field", "0"} << 2 << "--half-field";
        QTest::newRow("missing procedure")
            << QStringList{"report", missing, "-o", out} << 1 << missing;
        QTest::newRow("no seance") << QStringList{"report", FEmpty, "-o", out} << 1 << "no seance";
        QTest::newRow("folder missing") << QStringList{"report", FStd, "-o", gone} << 1 << gone;
    }
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        const TRun r = Cli(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("failed.docx"))));
        QVERIFY(!QFileInfo::exists(FDir.filePath(QStringLiteral("gone"))));
    }
};

QTEST_MAIN(TestReportCli)
#include "tst_reportcli.moc"
