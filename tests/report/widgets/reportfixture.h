#pragma once
// Shared by the report export tests: a procedure of two seances, the report
// document read back, and answers to the file dialogs of the main window.
#include "base/prompt.h"
#include "tests/report/docxtest.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace kelvor {
class TZazoProcedure;
}

namespace kelvor::test {

// Doctor "Петров П.П.", patient "Иванов Иван Иванович", born 1 May 1970,
// foot 270 mm, procedure of 15 March 2017 14:30:05. Seance 1: eyes open,
// American placement, 60 s; seance 2: eyes closed, European placement, 30 s;
// both at 10 samples a second with a slow sway.
std::unique_ptr<TZazoProcedure> MakeProcedure();

// A saved report: its parts by name and word/document.xml parsed.
struct TReport {
    QMap<QString, QByteArray> Parts;
    TNode Document;
    QString ParseError;

    const TNode& Body() const;
    // Top-level tables, paragraphs and all in body order.
    QList<const TNode*> Tables() const;
    QList<const TNode*> Paragraphs() const; // top-level only
};
TReport ReadReport(const QString& AFileName);

// Rows of a w:tbl, cells of a w:tr, the text of a cell's paragraphs joined by "\r".
QList<const TNode*> Rows(const TNode& ATable);
QList<const TNode*> Cells(const TNode& ARow);
QString CellText(const TNode& ACell);

// Records messages as TPromptLog does and answers every file dialog with
// what AAnswer returns for its request: the chosen file, or empty to cancel.
class TDialogScript : public TPromptLog {
public:
    using TAnswer = std::function<QString(const TFileDialogRequest&)>;
    void SetAnswer(TAnswer AAnswer) { FAnswer = std::move(AAnswer); }
    bool FileDlg(const TFileDialogRequest& request, QString& fileName) override;

private:
    TAnswer FAnswer;
};

} // namespace kelvor::test
