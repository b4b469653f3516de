#pragma once
// Shared by the report document tests: reading a .docx back (libzip and a
// real XML parser) and a sample report built the way the export builds it.
#include "report/worddocument.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <QStringList>

namespace kelvor::test {

// Every entry of a zip archive by name. Fails the test when it is no archive.
QMap<QString, QByteArray> ReadZip(const QByteArray& AZip);

// An XML element with its qualified name ("w:p"), attributes and children.
struct TNode {
    QString Name;
    QMap<QString, QString> Attrs;
    QList<TNode> Children;
    QString Text; // character data directly inside

    QString Attr(const QString& AName) const { return Attrs.value(AName); }
    // Direct children with that name.
    QList<const TNode*> Kids(const QString& AName) const;
    const TNode* Kid(const QString& AName) const; // the first, or null
    // All descendants with that name, in document order.
    QList<const TNode*> All(const QString& AName) const;
    // Text of all w:t below, tabs and breaks as "\t", "\v", "\f".
    QString WordText() const;
};

// Parses AXml; AError gets the parser's message (empty when well-formed).
TNode ParseXml(const QByteArray& AXml, QString* AError);

// Properties of a w:p as the reader finds them.
QString Alignment(const TNode& AParagraph); // w:jc value
QString FontName(const TNode& ARun);        // of a w:r (or a w:pPr's mark)
int HalfPoints(const TNode& ARun);          // w:sz, -1 when missing
bool IsBold(const TNode& ARun);

// The report of a made-up procedure with two seances (the first eyes open in
// the American placement, 60 s; the second eyes closed in the European
// placement, 30 s), built step by step as the export does.
void BuildSampleReport(TWordDocument& ADoc);
inline constexpr int SampleResultRows = 27;
inline constexpr int SampleResultColumns = 4;

// Runs a tool to its end; its standard output, or a null text with the reason
// in AError when it failed or took longer than ATimeoutMs.
QString RunTool(const QString& AProgram, const QStringList& AArgs, int ATimeoutMs, QString* AError);

// Converts the document to PDF with LibreOffice (ASoffice) beside it, with a
// profile of its own so that a running LibreOffice or a parallel test does
// not interfere. The PDF's path, or a null text with the reason in AError.
QString ConvertToPdf(const QString& ASoffice, const QString& ADocx, QString* AError);

// True where the environment variable CI is set: there a missing LibreOffice
// or poppler-utils fails the checks with a real reader instead of skipping
// them, so that CI never passes without opening the document.
bool RealReaderRequired();

// Copies the files into the folder named by KELVOR_REPORT_SAMPLE_DIR, when
// it is set, to be looked at by hand; false when a copy failed.
bool KeepSamples(const QStringList& AFiles);

} // namespace kelvor::test
