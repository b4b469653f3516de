// CSV files for a spreadsheet from the window: the results table as it is
// shown, and the samples of a seance or of all seances.
#include "fmmain.h"

#include "base/prompt.h"
#include "base/savefile.h"
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "widgets/stringgrid.h"
#include "exchange/csvwriter.h"
#include "exchange/tables.h"
#include "shell.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

#include <exception>

namespace kelvor {

void TFmMain::CreateExchangeMenus()
{
    if (fclsCalcRes)
        connect(fclsCalcRes->pmiSaveCsv, &QAction::triggered, this,
                [this] { pmiSaveTableCsvClick(); });

    pmSeances = new QMenu(clbSeances);
    pmSeances->setObjectName(QStringLiteral("pmSeances"));
    pmiSaveSamplesCsv = pmSeances->addAction(QStringLiteral("Сохранить отсчёты в CSV…"));
    pmiSaveSamplesCsv->setObjectName(QStringLiteral("pmiSaveSamplesCsv"));
    pmiSaveAllSamplesCsv =
        pmSeances->addAction(QStringLiteral("Сохранить отсчёты всех сеансов в CSV…"));
    pmiSaveAllSamplesCsv->setObjectName(QStringLiteral("pmiSaveAllSamplesCsv"));
    connect(pmiSaveSamplesCsv, &QAction::triggered, this,
            [this] { pmiSaveSamplesCsvClick(false); });
    connect(pmiSaveAllSamplesCsv, &QAction::triggered, this,
            [this] { pmiSaveSamplesCsvClick(true); });
    clbSeances->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(clbSeances, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        // A right click selects the seance under it, as in a file list.
        if (QListWidgetItem* item = clbSeances->itemAt(APos))
            clbSeances->setCurrentItem(item);
        pmiSaveSamplesCsv->setEnabled(clbSeances->currentRow() >= 0);
        pmSeances->popup(clbSeances->viewport()->mapToGlobal(APos));
    });
}

bool TFmMain::SaveCsv(const QString& ATitle, const std::function<void(TCsvWriter&)>& AWrite)
{
    if (!SeancesPresent())
        return false;
    QString fileName = ProposedFileName(QStringLiteral(".csv"));
    if (!shell::SaveFile(this, ATitle, QStringLiteral("Файл CSV (*.csv)|*.csv"), fileName))
        return false;
    // Through the program's one writer: whole or not at all, and readable by
    // its owner only (the samples are patient data).
    QString thrown;
    QString error = WriteFileSafely(fileName, [&](QIODevice& dev) {
        bool ok = true;
        try {
            TCsvWriter w([&dev, &ok](const QByteArray& bytes) { ok = ok && WriteAll(dev, bytes); },
                         TCsvDialect::Spreadsheet());
            AWrite(w);
            w.Flush();
        } catch (const std::exception& e) {
            thrown = QString::fromUtf8(e.what());
            return false;
        }
        return ok;
    });
    if (!thrown.isEmpty())
        error = thrown;
    if (error.isEmpty())
        return true;
    PromptMessage(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, error),
                  dkError, DialogButtons({dbOK}));
    return false;
}

void TFmMain::pmiSaveTableCsvClick()
{
    if (!fclsCalcRes)
        return;
    // The rows and columns the grid shows, whatever rows it has.
    const TStringGrid* sg = fclsCalcRes->sg;
    QList<QStringList> rows;
    for (int r = 0; r < sg->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < sg->ColCount(); ++c)
            row << sg->Cells(c, r);
        rows << row;
    }
    SaveCsv(QStringLiteral("Сохранить таблицу в CSV"),
            [&rows](TCsvWriter& w) { WriteShownTableCsv(w, rows); });
}

void TFmMain::pmiSaveSamplesCsvClick(bool AAll)
{
    const int seance = AAll ? -1 : clbSeances->currentRow();
    if (!AAll && seance < 0)
        return;
    SaveCsv(QStringLiteral("Сохранить отсчёты в CSV"),
            [this, seance](TCsvWriter& w) { WriteSamplesCsv(w, *FProc, seance); });
}

} // namespace kelvor
