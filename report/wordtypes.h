#pragma once
// Constants, font and error of the report document. The numeric values are the
// ones of Word's object model, so code written against that model reads the same.
#include "base/errors.h"

#include <QString>

namespace kelvor {

enum TWdParagraphAlignment {
    wdAlignParagraphLeft = 0,
    wdAlignParagraphCenter = 1,
    wdAlignParagraphRight = 2,
};

enum TWdBorderType {
    wdBorderTop = -1,
    wdBorderLeft = -2,
    wdBorderBottom = -3,
    wdBorderRight = -4,
};

enum TWdLineStyle {
    wdLineStyleNone = 0,
    wdLineStyleSingle = 1,
    wdLineStyleDouble = 7,
};

enum TWdBreakType {
    wdLineBreak = 6,
    wdPageBreak = 7,
};

// Character formatting of a run of text (and of a paragraph mark, which passes
// it on to text typed before it). Sizes are in points.
struct TWordFont {
    QString Name = QStringLiteral("Times New Roman");
    double Size = 12;
    bool Bold = false;

    friend bool operator==(const TWordFont&, const TWordFont&) = default;
};

// Any failure of the document layer: a bad argument, a range it cannot handle,
// or a file that could not be written. what() is the text to show.
class EWordError : public EKelvorError {
public:
    explicit EWordError(const QString& AMessage) : EKelvorError(AMessage.toStdString()) {}
};

// Page geometry of every document: A4 portrait, margins 3 cm left, 1.5 cm
// right, 2 cm top and bottom; in points.
inline constexpr double WordPageWidth = 595.3;
inline constexpr double WordPageHeight = 841.9;
inline constexpr double WordMarginLeft = 85.05;
inline constexpr double WordMarginRight = 42.5;
inline constexpr double WordMarginTop = 56.7;
inline constexpr double WordMarginBottom = 56.7;
inline constexpr double WordTextWidth = WordPageWidth - WordMarginLeft - WordMarginRight;
// Word's default left and right cell padding.
inline constexpr double WordDefaultCellPadding = 5.4;

} // namespace kelvor
