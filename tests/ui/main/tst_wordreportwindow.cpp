// The main window's "Выгрузить в MS WORD": no data, the save dialog and what
// it proposes, cancelling, the document of the open procedure, and a write
// that fails. File dialogs are answered through the prompt seam.
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "widgets/stringgrid.h"
#include "core/zazolist.h"
#include "tests/report/widgets/reportfixture.h"
#include "ui/main/fmmain.h"

#include <QAction>
#include <QChart>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace kelvor;
using namespace kelvor::test;

// Takes the place of the desktop's program for files: nothing is launched.
class TOpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& AUrl) { Urls.append(AUrl); }
};

class TestWordReportWindow : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FStd;
    std::unique_ptr<TDialogScript> FPrompts;
    std::unique_ptr<TFmMain> FFm;

    void OpenProcedure()
    {
        FPrompts->SetAnswer([this](const TFileDialogRequest&) { return FStd; });
        FFm->btnOpenProcClick();
        QVERIFY(FFm->Proc());
        QCOMPARE(FFm->Proc()->Count(), 2);
        FPrompts->FileRequests.clear();
        FPrompts->Entries.clear();
    }

    QStringList Documents() const
    {
        return QDir(FDir.path())
            .entryList({QStringLiteral("*.docx"), QStringLiteral("*.doc*")},
                       QDir::Files | QDir::Hidden);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        // The window's settings and directory go to the test's own folder.
        qputenv("KELVOR_DATA_DIR", FDir.filePath(QStringLiteral("data")).toUtf8());
        FStd = FDir.filePath(QStringLiteral("procedure.std"));
        QVERIFY(MakeProcedure()->SaveToFile(FStd));
    }

    void init()
    {
        FPrompts = std::make_unique<TDialogScript>();
        FFm = std::make_unique<TFmMain>();
        FFm->show();
        QVERIFY(QTest::qWaitForWindowExposed(FFm.get()));
        FFm->Timer1->stop();
    }

    void cleanup()
    {
        FFm.reset();
        FPrompts.reset();
        for (const QString& f : Documents())
            QFile::remove(FDir.filePath(f));
    }

    void emptyData_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("no procedure") << false;
        QTest::newRow("procedure without seance") << true;
    }
    void emptyData()
    {
        QFETCH(bool, started);
        if (started) {
            FFm->btnStartOperClick(FFm->btnStartOper);
            QVERIFY(FFm->Proc());
            QCOMPARE(FFm->Proc()->Count(), 0);
        }
        FPrompts->Entries.clear();
        FFm->pmiSaveWorrdClick();
        QCOMPARE(FPrompts->Entries.size(), 1);
        QCOMPARE(FPrompts->Entries[0].Msg, QStringLiteral("Данные пусты!"));
        QCOMPARE(FPrompts->Entries[0].Kind, dkError);
        QCOMPARE(FPrompts->Entries[0].Buttons, DialogButtons({dbOK}));
        QVERIFY(FPrompts->FileRequests.isEmpty());
    }

    void cancelWritesNothing()
    {
        OpenProcedure();
        FPrompts->SetAnswer([](const TFileDialogRequest&) { return QString(); });
        FFm->pmiSaveWorrdClick();
        QCOMPARE(FPrompts->FileRequests.size(), 1);
        QVERIFY(FPrompts->Entries.isEmpty());
        QVERIFY(Documents().isEmpty());
    }

    void exportsTheOpenProcedure()
    {
        OpenProcedure();
        // The operator unticks the first seance.
        QListWidgetItem* first = FFm->clbSeances->item(0);
        first->setCheckState(Qt::Unchecked);
        FFm->clbSeancesClickCheck(first);
        QVERIFY(!FFm->Proc()->Items(0)->Enabled());
        const QRectF chartGeometry = FFm->Chart1->geometry();
        // Typed without an extension: the dialog's default one is added.
        FPrompts->SetAnswer(
            [&](const TFileDialogRequest&) { return FDir.filePath(QStringLiteral("отчёт")); });
        // The visible button, as the operator finds it; the report is opened
        // by the desktop's handler of files, which the test stands in for.
        TOpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        FPrompts->Answers = {mrYes};
        QVERIFY(FFm->btnSaveWord->isVisible());
        QVERIFY(FFm->btnSaveWord->isEnabled());
        QTest::mouseClick(FFm->btnSaveWord, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        const QString target = FDir.filePath(QStringLiteral("отчёт.docx"));

        // The dialog proposes the procedure's name as a .docx document.
        QCOMPARE(FPrompts->FileRequests.size(), 1);
        const TFileDialogRequest asked = FPrompts->FileRequests[0];
        QVERIFY(asked.Save);
        QCOMPARE(asked.Title, QStringLiteral("Сохранить процедуру в файл Word"));
        QVERIFY2(asked.Filter.startsWith(QStringLiteral("Документ Word (*.docx)|*.docx")),
                 qPrintable(asked.Filter));
        QCOMPARE(asked.FileName, QStringLiteral("170315_143005_Иванов_Иван_Иванович.docx"));
        QCOMPARE(asked.DefaultExt, QStringLiteral(".docx"));

        // Where the file went, and the offer to open it, taken.
        QCOMPARE(FPrompts->Entries.size(), 1);
        QCOMPARE(FPrompts->Entries[0].Msg,
                 QStringLiteral("Отчёт сохранён в файл \"%1\".\r\nОткрыть его?")
                     .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(FPrompts->Entries[0].Kind, dkInformation);
        QCOMPARE(FPrompts->Entries[0].Buttons, DialogButtons({dbYes, dbNo}));
        QCOMPARE(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(target)});
        const TReport rep = ReadReport(target);
        QVERIFY2(rep.ParseError.isEmpty(), qPrintable(rep.ParseError));
        const QList<const TNode*> tables = rep.Tables();
        QCOMPARE(tables.size(), 3);
        QCOMPARE(Rows(*tables[1]).size(), 2);

        // The results table is the window's grid as it stands.
        const TStringGrid* sg = FFm->fclsCalcRes->sg;
        const QList<const TNode*> rows = Rows(*tables[2]);
        QCOMPARE(rows.size(), sg->RowCount());
        for (int r = 0; r < sg->RowCount(); ++r) {
            const QList<const TNode*> cells = Cells(*rows[r]);
            QCOMPARE(cells.size(), sg->ColCount());
            for (int c = 0; c < sg->ColCount(); ++c)
                // Seance headings go on with the conditions, a value's spaces do not break.
                QCOMPARE(CellText(*cells[c])
                             .section(QLatin1Char('\r'), 0, 0)
                             .replace(QChar(0xA0), QLatin1Char(' ')),
                         sg->Cells(c, r));
        }

        // Both seances are in the report; the stabilogram on screen is as it was.
        QCOMPARE(rep.Document.All(QStringLiteral("w:drawing")).size(), 4);
        QCOMPARE(FFm->Chart1->geometry(), chartGeometry);
        for (int i = 0; i < 2; ++i) {
            TZazoList* z = FFm->Proc()->Items(i);
            QCOMPARE(static_cast<QLineSeries*>(z->XSer())->isVisible(), i == 1);
            QCOMPARE(static_cast<QLineSeries*>(z->YSer())->isVisible(), i == 1);
        }
    }

    // Declining the offer opens nothing; the menu command stays.
    void declinedOfferOpensNothing()
    {
        OpenProcedure();
        const QString target = FDir.filePath(QStringLiteral("r.docx"));
        FPrompts->SetAnswer([&](const TFileDialogRequest&) { return target; });
        TOpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        FPrompts->Answers = {mrNo};
        FFm->fclsCalcRes->pmiSaveWorrd->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(FPrompts->Entries.size(), 1);
        QVERIFY(FPrompts->Entries[0].Msg.contains(QDir::toNativeSeparators(target)));
        QVERIFY(opened.Urls.isEmpty());
    }

    // A target in a folder that does not exist.
    void failedWriteShowsTheError()
    {
        OpenProcedure();
        const QString folder = FDir.filePath(QStringLiteral("gone"));
        const QString target = folder + QStringLiteral("/report.docx");
        FPrompts->SetAnswer([&](const TFileDialogRequest&) { return target; });
        FFm->pmiSaveWorrdClick();
        QCOMPARE(FPrompts->Entries.size(), 1);
        QCOMPARE(FPrompts->Entries[0].Kind, dkError);
        QCOMPARE(FPrompts->Entries[0].Buttons, DialogButtons({dbOK}));
        QVERIFY2(FPrompts->Entries[0].Msg.contains(target), qPrintable(FPrompts->Entries[0].Msg));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(Documents().isEmpty());
    }
};

QTEST_MAIN(TestWordReportWindow)
#include "tst_wordreportwindow.moc"
