// The report of the open procedure: a Word document, a PDF file or a print.
#include "fmmain.h"

#include "base/prompt.h"
#include "core/procedure.h"
#include "core/widgets/calcres.h"
#include "report/widgets/reportpages.h"
#include "report/widgets/wordreport.h"
#include "shell.h"

#include <QDir>
#include <QPrinter>

#include <exception>

namespace kelvor {

QString TFmMain::ProposedFileName(const QString& AExtension) const
{
    // The procedure file's own name, so that a procedure's files sort together.
    QString fileName = FProc->CreateFileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        fileName.truncate(dot);
    return fileName + AExtension;
}

bool TFmMain::SeancesPresent() const
{
    if (FProc && FProc->Count() > 0)
        return true;
    PromptMessage(QStringLiteral("Данные пусты!"), dkError, DialogButtons({dbOK}));
    return false;
}

bool TFmMain::RunReportWriter(const std::function<void()>& AWrite)
{
    try {
        AWrite();
        return true;
    } catch (const std::exception& e) {
        // The writers' texts are the ones to show.
        PromptMessage(QString::fromUtf8(e.what()), dkError, DialogButtons({dbOK}));
        return false;
    }
}

void TFmMain::pmiSaveWorrdClick()
{
    if (!SeancesPresent())
        return;
    // The document is Office Open XML, so its name says .docx: a .doc name
    // would make Word warn that the content does not match the name.
    QString fileName = ProposedFileName(QStringLiteral(".docx"));
    if (!shell::SaveFile(this, QStringLiteral("Сохранить процедуру в файл Word"),
                         QStringLiteral("Документ Word (*.docx)|*.docx"), fileName))
        return;
    if (!RunReportWriter([&] {
            WriteWordReport(FProc, Chart1, fclsCalcRes ? fclsCalcRes->sg : nullptr, fileName);
        }))
        return;
    // The doctor learns where the report went and may look at it at once.
    const QString shown = QDir::toNativeSeparators(fileName);
    if (PromptMessage(QStringLiteral("Отчёт сохранён в файл \"%1\".\r\nОткрыть его?").arg(shown),
                      dkInformation, DialogButtons({dbYes, dbNo}), dbYes) == mrYes &&
        !shell::OpenDocument(fileName))
        PromptMessage(QStringLiteral("Не удалось открыть файл \"%1\": нет программы для "
                                     "документов Word.")
                          .arg(shown),
                      dkWarning, DialogButtons({dbOK}));
}

void TFmMain::pmiSavePdfClick()
{
    if (!SeancesPresent())
        return;
    QString fileName = ProposedFileName(QStringLiteral(".pdf"));
    if (!shell::SaveFile(this, QStringLiteral("Сохранить отчёт в PDF"),
                         QStringLiteral("Документ PDF (*.pdf)|*.pdf"), fileName))
        return;
    RunReportWriter(
        [&] { WritePdfReport(FProc, Chart1, fclsCalcRes ? fclsCalcRes->sg : nullptr, fileName); });
}

void TFmMain::pmiPrintClick()
{
    if (!SeancesPresent())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter);
    printer.setDocName(FProc->PacientFIO().isEmpty() ? QStringLiteral("Kelvor")
                                                     : FProc->PacientFIO());
    TPrintRequest request;
    request.Title = QStringLiteral("Печать отчёта");
    request.Printer = &printer;
    request.ToPdfFile = [&printer](const QString& AFileName) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(AFileName);
    };
    if (!Prompter()->PrintDlg(request))
        return;
    RunReportWriter(
        [&] { PaintReportPages(printer, FProc, Chart1, fclsCalcRes ? fclsCalcRes->sg : nullptr); });
}

} // namespace kelvor
