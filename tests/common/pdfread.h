#pragma once
// A PDF read back by poppler's tools, written independently of Qt's PDF
// writer: the text a reader extracts (and so finds when searching), the page
// count and the raster images it holds.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pdfread {

inline QString Run(const QString& AProgram, const QStringList& AArgs)
{
    QProcess p;
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of pages AFirst..ALast (from 1; 0: to the end), laid out as on the
// page so a table's row stays on one line.
inline QString Text(const QString& AFile, int AFirst = 1, int ALast = 0)
{
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(AFirst)};
    if (ALast > 0)
        args << QStringLiteral("-l") << QString::number(ALast);
    return Run(QStringLiteral("pdftotext"), args << AFile << QStringLiteral("-"));
}

// The "Pages:" of pdfinfo; -1 when it cannot read the file.
inline int Pages(const QString& AFile)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {AFile});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// A field of pdfinfo ("Title", "Page size"); empty when missing.
inline QString Info(const QString& AFile, const QString& AField)
{
    const QString info = Run(QStringLiteral("pdfinfo"), {AFile});
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(AField + QLatin1Char(':')))
            return line.mid(AField.size() + 1).trimmed();
    return QString();
}

// The number of raster images on all pages (pdfimages -list, after its two
// header lines); -1 when it cannot read the file.
inline int Images(const QString& AFile)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), AFile});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return static_cast<int>(lines.size()) - 2;
}

// The line of AText holding ANeedle, or empty.
inline QString LineWith(const QString& AText, const QString& ANeedle)
{
    for (const QString& line : AText.split(QLatin1Char('\n')))
        if (line.contains(ANeedle))
            return line;
    return QString();
}

} // namespace pdfread
