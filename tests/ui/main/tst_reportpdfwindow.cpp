// The results table's "Сохранить отчёт в PDF…" and "Печать…" as an operator
// uses them: the menu, the save dialog with the procedure's name, the print
// dialog (answered through the prompt seam with a PDF file, as a print to a
// file), and the pages read back by poppler's tools.
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "tests/common/pdfread.h"
#include "tests/report/widgets/reportfixture.h"
#include "ui/main/fmmain.h"
#include "widgets/stringgrid.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kelvor;
using namespace kelvor::test;

namespace {

// Presses a menu entry with the mouse once the menu is up.
void Press(QMenu* menu, QAction* action)
{
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(action->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
}

QList<bool> SeriesShown(QChart* AChart)
{
    QList<bool> shown;
    for (QAbstractSeries* s : AChart->series())
        shown << s->isVisible();
    return shown;
}

} // namespace

class TestReportPdfWindow : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FStd;
    std::unique_ptr<TDialogScript> FPrompts;
    std::unique_ptr<TFmMain> FFm;

    void OpenProcedure()
    {
        FPrompts->SetAnswer([this](const TFileDialogRequest&) { return FStd; });
        FFm->btnOpenProc->click();
        QVERIFY(FFm->Proc());
        QCOMPARE(FFm->Proc()->Count(), 2);
        FPrompts->FileRequests.clear();
        FPrompts->Entries.clear();
    }

    // Right-clicks the results table and presses the entry.
    void Choose(QAction* AAction)
    {
        FFm->PageControl1->setCurrentWidget(FFm->TabSheet3);
        TfclsCalcRes* res = FFm->fclsCalcRes;
        emit res->sg->customContextMenuRequested(QPoint(20, 20));
        Press(res->PopupMenu1, AAction);
    }

    // The report of the open procedure as the window's table shows it.
    void CheckReport(const QString& AFile)
    {
        QCOMPARE(pdfread::Pages(AFile), 3);
        const QString text = pdfread::Text(AFile);
        QVERIFY2(text.contains(QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ")), qPrintable(text));
        QVERIFY(pdfread::LineWith(text, QStringLiteral("Ф.И.О.Пациента:"))
                    .contains(QStringLiteral("Иванов Иван Иванович")));
        const TStringGrid* sg = FFm->fclsCalcRes->sg;
        // The mean position along Y of both seances, beside its unit.
        const QString line = pdfread::LineWith(text, sg->Cells(1, 2) + QLatin1Char(' '));
        QVERIFY2(line.contains(sg->Cells(2, 2)) && line.contains(sg->Cells(3, 2)),
                 qPrintable(line));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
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
    }

    // Printed through the print dialog: the dialog is asked once and the
    // pages go where it says (here a PDF file); nothing stays open.
    void print()
    {
        OpenProcedure();
        const QList<bool> before = SeriesShown(FFm->Chart1);
        const QString file = FDir.filePath(QStringLiteral("printed.pdf"));
        FPrompts->PrintAnswers = {file};
        Choose(FFm->fclsCalcRes->pmiPrint);
        QCOMPARE(FPrompts->PrintTitles, QStringList{QStringLiteral("Печать отчёта")});
        QVERIFY(FPrompts->Entries.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!QApplication::activePopupWidget());
        CheckReport(file);
        // The stabilogram shows what it showed before.
        QCOMPARE(SeriesShown(FFm->Chart1), before);
    }

    void printCancelled()
    {
        OpenProcedure();
        Choose(FFm->fclsCalcRes->pmiPrint);
        QCOMPARE(FPrompts->PrintTitles.size(), 1);
        QVERIFY(FPrompts->Entries.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The save dialog proposes the procedure's name with .pdf.
    void savePdf()
    {
        OpenProcedure();
        const QString file = FDir.filePath(QStringLiteral("saved.pdf"));
        QString proposed;
        FPrompts->SetAnswer([&](const TFileDialogRequest& r) {
            proposed = r.FileName;
            return file;
        });
        Choose(FFm->fclsCalcRes->pmiSavePdf);
        QString expected = FFm->Proc()->CreateFileName();
        expected = expected.left(expected.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".pdf");
        QCOMPARE(QFileInfo(proposed).fileName(), QFileInfo(expected).fileName());
        QVERIFY(FPrompts->Entries.isEmpty());
        CheckReport(file);
    }

    void noData()
    {
        FFm->pmiPrintClick();
        FFm->pmiSavePdfClick();
        QCOMPARE(FPrompts->Entries.size(), 2);
        QCOMPARE(FPrompts->Entries[0].Msg, QStringLiteral("Данные пусты!"));
        QVERIFY(FPrompts->PrintTitles.isEmpty());
        QVERIFY(FPrompts->FileRequests.isEmpty());
    }
};

QTEST_MAIN(TestReportPdfWindow)
#include "tst_reportpdfwindow.moc"
