#pragma once
// Two readers of CSV text written independently of the writer under test:
// an RFC 4180 field splitter on Qt's strings, and Python's csv module run
// as a separate process.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

namespace csvread {

// Rows of RFC 4180 text (quoted fields may hold the separator, quotes
// doubled and line breaks); lines end in CRLF or LF.
inline QList<QStringList> ParseRfc4180(const QString& AText, QChar ASep)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (quoted) {
            if (c == u'"' && i + 1 < AText.size() && AText[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == ASep) {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') {
            continue;
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any)
        rows << (row << field);
    return rows;
}

struct TPythonRead {
    bool Ok = false;
    QString Error;
    bool Bom = false;
    QList<QStringList> Rows;
};

inline TPythonRead ReadWithPython(const QString& APython, const QString& AScript,
                                  const QString& AFile, QChar ASep)
{
    TPythonRead r;
    QProcess p;
    p.start(APython, {AScript, AFile, QString(ASep)});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.Error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return r;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.Bom = o.value(QStringLiteral("bom")).toBool();
    for (const QJsonValue& row : o.value(QStringLiteral("rows")).toArray()) {
        QStringList fields;
        for (const QJsonValue& f : row.toArray())
            fields << f.toString();
        r.Rows << fields;
    }
    r.Ok = true;
    return r;
}

} // namespace csvread
