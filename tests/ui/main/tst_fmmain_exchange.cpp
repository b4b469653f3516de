// CSV files from the main window, as an operator makes them: the context
// menus of the results table and of the seance list, the save dialog
// proposing the procedure's name, and the files read back by an RFC 4180
// splitter and by Python's csv module.
#include "base/prompt.h"
#include "app/settingsfile.h"
#include "base/clock.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/widgets/calcres.h"
#include "widgets/stringgrid.h"
#include "core/zazolist.h"
#include "directory/manlist.h"
#include "tests/common/csvread.h"
#include "ui/main/fmmain.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace kelvor;

namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// Presses a menu entry with the mouse once the menu is up.
void Press(QMenu* menu, QAction* action)
{
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(action->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
}

} // namespace

class TestFmMainExchange : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TManualClock clock{45000.5};
    std::unique_ptr<TClockGuard> guard;
    std::unique_ptr<TPromptLog> prompts;
    std::unique_ptr<TFmMain> fm;
    QString std;

    // The file's rows as both readers see them; they must agree.
    QList<QStringList> ReadCsv(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file));
        const QByteArray bytes = f.readAll();
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            qFatal("no byte-order mark");
        const QList<QStringList> rows =
            csvread::ParseRfc4180(QString::fromUtf8(bytes.mid(3)), QLatin1Char(';'));
        const csvread::TPythonRead py = csvread::ReadWithPython(
            QStringLiteral(KELVOR_PYTHON), QStringLiteral(KELVOR_TEST_COMMON "/csvread.py"), file,
            QLatin1Char(';'));
        if (!py.Ok || py.Rows != rows || !py.Bom)
            qFatal("python csv disagrees: %s", qPrintable(py.Error));
        return rows;
    }

    QString ProposedName() const
    {
        QString name = fm->Proc()->CreateFileName();
        return name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".csv");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The window shows and saves numbers as a Russian operator sees them.
        QLocale::setDefault(kRussian);
        // A procedure of two seances with a sway in whole micrometres.
        TZazoProcedure proc;
        proc.SetPacientFIO(QStringLiteral("Иванов И.И."));
        proc.SetFootLength(270);
        const TDateTime start = DateTimeFromQt(QDateTime(QDate(2020, 1, 2), QTime(10, 0)));
        proc.SetProcDate(start);
        for (int s = 0; s < 2; ++s) {
            TZazoList* z = proc.Add(start + s / 1440.0, s == 0, sftUSA, 5);
            for (int i = 0; i < 200 + 50 * s; ++i)
                z->AddStamped(70000 + 10 * s, int(8000 * std::sin(i * 0.07)) + 1234 * s,
                              int(-20000 + 6000 * std::cos(i * 0.05)),
                              start + s / 1440.0 + i * 0.02 / 86400);
        }
        std = dir.filePath(QStringLiteral("p.std"));
        QVERIFY(proc.SaveToFile(std));
    }

    void init()
    {
        qputenv("KELVOR_DATA_DIR", dir.path().toUtf8());
        QFile::remove(SettingsFileName());
        QFile::remove(ManListFileName());
        ResetMeasurementSettings();
        Settings() = TSettingsValues();
        guard = std::make_unique<TClockGuard>(&clock);
        prompts = std::make_unique<TPromptLog>();
        fm = std::make_unique<TFmMain>();
        fm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fm.get()));
        fm->Timer1->stop();
        prompts->FileAnswers = {std};
        fm->btnOpenProc->click();
        QCOMPARE(fm->Proc()->Count(), 2);
    }

    void cleanup()
    {
        fm.reset();
        prompts.reset();
        guard.reset();
    }

    // The results table's menu: the grid as shown, numbers in the locale's
    // decimals without grouping, each within rounding of the computed value.
    void resultsTable()
    {
        fm->PageControl1->setCurrentWidget(fm->TabSheet3);
        TfclsCalcRes* res = fm->fclsCalcRes;
        TStringGrid* sg = res->sg;
        // Both seances and, the eyes being open in one and closed in the
        // other, the Romberg quotient.
        QCOMPARE(sg->ColCount(), 5);
        emit sg->customContextMenuRequested(QPoint(20, 20));
        const QString file = dir.filePath(QStringLiteral("table.csv"));
        prompts->FileAnswers = {file};
        Press(res->PopupMenu1, res->pmiSaveCsv);
        QCOMPARE(prompts->FileRequests.size(), 2);
        const TFileDialogRequest& req = prompts->FileRequests.last();
        QVERIFY(req.Save);
        QCOMPARE(req.FileName, ProposedName());
        QCOMPARE(req.FileName, QStringLiteral("200102_100000_Иванов_И_И_.csv"));
        QVERIFY(req.Filter.startsWith(QStringLiteral("Файл CSV (*.csv)|*.csv")));

        const QList<QStringList> rows = ReadCsv(file);
        QCOMPARE(rows.size(), sg->RowCount());
        QCOMPARE(rows[0],
                 (QStringList{QString(), QStringLiteral("Обозн.(ед.)"), QStringLiteral("Сеанс 1"),
                              QStringLiteral("Сеанс 2"), QStringLiteral("КР, %")}));
        const int params = fm->Proc()->Items(0)->ValueCount();
        for (int r = 1; r < sg->RowCount(); ++r) {
            QCOMPARE(rows[r].size(), 5);
            QCOMPARE(rows[r][0], sg->Cells(0, r));
            QCOMPARE(rows[r][1], sg->Cells(1, r));
            for (int c = 2; c < 5; ++c) {
                const QString cell = rows[r][c];
                QVERIFY2(!cell.contains(QChar(0xA0)) && !cell.contains(QLatin1Char(' ')),
                         qPrintable(cell));
                if (sg->Cells(c, r).isEmpty()) { // an undefined measure stays blank
                    QVERIFY2(cell.isEmpty(), qPrintable(cell));
                    continue;
                }
                bool ok = false;
                const double v = kRussian.toDouble(cell, &ok);
                QVERIFY2(ok, qPrintable(cell));
                QCOMPARE(v, kRussian.toDouble(sg->Cells(c, r)));
                if (c < 4 && r <= params) // the 26 parameters against the computed values
                    QVERIFY(std::fabs(v - fm->Proc()->Items(c - 2)->GetValue(r - 1)) <=
                            0.0005 + 1e-9);
            }
        }
        // "Среднее положение ЦД в фронтальной плоскости": a number with a comma.
        QCOMPARE(rows[1][0], QStringLiteral("Среднее положение ЦД в фронтальной плоскости"));
        QVERIFY(rows[1][2].contains(QLatin1Char(',')));
    }

    // The seance list's menu: a right click on a seance selects it and saves
    // its samples; the second entry saves every seance with its number.
    void samples()
    {
        QListWidget* list = fm->clbSeances;
        QCOMPARE(list->currentRow(), 1);
        emit list->customContextMenuRequested(list->visualItemRect(list->item(0)).center());
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(fm->pmiSaveSamplesCsv->text(), QStringLiteral("Сохранить отсчёты в CSV…"));
        const QString one = dir.filePath(QStringLiteral("one.csv"));
        prompts->FileAnswers = {one};
        Press(fm->pmSeances, fm->pmiSaveSamplesCsv);
        QCOMPARE(prompts->FileRequests.last().FileName, ProposedName());
        QList<QStringList> rows = ReadCsv(one);
        const TZazoList* first = fm->Proc()->Items(0);
        QCOMPARE(rows.size(), 1 + first->Count());
        QCOMPARE(rows[0], (QStringList{"time", "W", "X", "Y"}));
        for (int i = 0; i < first->Count(); i += 37) {
            const TZazoData* d = first->Items(i);
            QCOMPARE(rows[1 + i],
                     (QStringList{kRussian.toString(d->FS / 1000.0, 'f', 3), QString::number(d->FW),
                                  QString::number(d->FX), QString::number(d->FY)}));
        }
        QCOMPARE(rows[2][0], QStringLiteral("0,020"));

        emit list->customContextMenuRequested(QPoint(2, list->viewport()->height() - 2));
        const QString all = dir.filePath(QStringLiteral("all.csv"));
        prompts->FileAnswers = {all};
        Press(fm->pmSeances, fm->pmiSaveAllSamplesCsv);
        rows = ReadCsv(all);
        const TZazoList* second = fm->Proc()->Items(1);
        QCOMPARE(rows.size(), 1 + first->Count() + second->Count());
        QCOMPARE(rows[0], (QStringList{"seance", "time", "W", "X", "Y"}));
        QCOMPARE(rows[1].first(), QStringLiteral("1"));
        QCOMPARE(rows[first->Count()].first(), QStringLiteral("1"));
        const QStringList last = rows.last();
        const TZazoData* d = second->Items(second->Count() - 1);
        QCOMPARE(last, (QStringList{"2", kRussian.toString(d->FS / 1000.0, 'f', 3),
                                    QString::number(d->FW), QString::number(d->FX),
                                    QString::number(d->FY)}));
    }

    // Cancelled: nothing written, nothing said. A folder that does not exist:
    // the operator is told which file could not be written.
    void cancelledAndFailed()
    {
        const int messages = int(prompts->Entries.size());
        prompts->FileAnswers = {};
        emit fm->clbSeances->customContextMenuRequested(QPoint(5, 5));
        Press(fm->pmSeances, fm->pmiSaveAllSamplesCsv);
        QCOMPARE(prompts->Entries.size(), messages);

        const QString bad = dir.filePath(QStringLiteral("no/such/folder/s.csv"));
        prompts->FileAnswers = {bad};
        emit fm->fclsCalcRes->sg->customContextMenuRequested(QPoint(20, 20));
        Press(fm->fclsCalcRes->PopupMenu1, fm->fclsCalcRes->pmiSaveCsv);
        QCOMPARE(prompts->Entries.size(), messages + 1);
        QCOMPARE(prompts->Entries.last().Kind, dkError);
        QVERIFY(prompts->Entries.last().Msg.startsWith(
            QStringLiteral("Не удалось записать файл \"%1\": ").arg(bad)));
        QVERIFY(!QFile::exists(bad));
    }
};

QTEST_MAIN(TestFmMainExchange)
#include "tst_fmmain_exchange.moc"
