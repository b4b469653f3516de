#include "tests/report/docxtest.h"

#include <QDate>
#include <QUrl>
#include <QFileInfo>
#include <QDir>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <zip.h>

namespace kelvor::test {

QMap<QString, QByteArray> ReadZip(const QByteArray& AZip)
{
    QMap<QString, QByteArray> out;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(AZip.constData(), AZip.size(), 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    if (!za) {
        if (src)
            zip_source_free(src);
        QTest::qFail(zip_error_strerror(&err), __FILE__, __LINE__);
        return out;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        zip_file_t* f = zip_fopen_index(za, i, 0);
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        if (got != static_cast<zip_int64_t>(st.size))
            data = "<unreadable>";
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(za);
    return out;
}

QList<const TNode*> TNode::Kids(const QString& AName) const
{
    QList<const TNode*> out;
    for (const TNode& c : Children)
        if (c.Name == AName)
            out.append(&c);
    return out;
}

const TNode* TNode::Kid(const QString& AName) const
{
    for (const TNode& c : Children)
        if (c.Name == AName)
            return &c;
    return nullptr;
}

QList<const TNode*> TNode::All(const QString& AName) const
{
    QList<const TNode*> out;
    for (const TNode& c : Children) {
        if (c.Name == AName)
            out.append(&c);
        out.append(c.All(AName));
    }
    return out;
}

QString TNode::WordText() const
{
    QString out;
    for (const TNode& c : Children) {
        if (c.Name == QLatin1String("w:t"))
            out += c.Text;
        else if (c.Name == QLatin1String("w:tab"))
            out += u'\t';
        else if (c.Name == QLatin1String("w:br"))
            out += c.Attr(QStringLiteral("w:type")) == QLatin1String("page") ? u'\f' : u'\v';
        else
            out += c.WordText();
    }
    return out;
}

TNode ParseXml(const QByteArray& AXml, QString* AError)
{
    QXmlStreamReader r(AXml);
    TNode root;
    QList<TNode*> path{&root};
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            TNode n;
            n.Name = r.qualifiedName().toString();
            for (const QXmlStreamAttribute& a : r.attributes())
                n.Attrs.insert(a.qualifiedName().toString(), a.value().toString());
            path.back()->Children.append(n);
            path.append(&path.back()->Children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            path.back()->Text += r.text();
            break;
        default:
            break;
        }
    }
    if (AError)
        *AError = r.hasError() ? r.errorString() : QString();
    return root.Children.isEmpty() ? TNode{} : root.Children.front();
}

QString Alignment(const TNode& AParagraph)
{
    const TNode* ppr = AParagraph.Kid(QStringLiteral("w:pPr"));
    const TNode* jc = ppr ? ppr->Kid(QStringLiteral("w:jc")) : nullptr;
    return jc ? jc->Attr(QStringLiteral("w:val")) : QString();
}

static const TNode* RunProps(const TNode& ARun)
{
    return ARun.Kid(QStringLiteral("w:rPr"));
}

QString FontName(const TNode& ARun)
{
    const TNode* rpr = RunProps(ARun);
    const TNode* f = rpr ? rpr->Kid(QStringLiteral("w:rFonts")) : nullptr;
    return f ? f->Attr(QStringLiteral("w:hAnsi")) : QString();
}

int HalfPoints(const TNode& ARun)
{
    const TNode* rpr = RunProps(ARun);
    const TNode* sz = rpr ? rpr->Kid(QStringLiteral("w:sz")) : nullptr;
    return sz ? sz->Attr(QStringLiteral("w:val")).toInt() : -1;
}

bool IsBold(const TNode& ARun)
{
    const TNode* rpr = RunProps(ARun);
    return rpr && rpr->Kid(QStringLiteral("w:b"));
}

namespace {

void Statokinesiogram(QPainter* p, double APhase)
{
    p->setPen(QColor(200, 200, 200));
    for (int i = 0; i <= 8; ++i) {
        p->drawLine(i * 25, 0, i * 25, 200);
        p->drawLine(0, i * 25, 200, i * 25);
    }
    p->setPen(Qt::black);
    p->drawRect(0, 0, 199, 199);
    QPainterPath trace;
    for (int i = 0; i <= 600; ++i) {
        const double t = i / 600.0 * 2 * M_PI;
        const QPointF pt(100 + 40 * std::sin(3 * t + APhase), 100 + 30 * std::sin(2 * t));
        i == 0 ? trace.moveTo(pt) : trace.lineTo(pt);
    }
    p->setPen(QPen(Qt::red, 1));
    p->drawPath(trace);
}

void Stabilogram(QPainter* p, int ASeance)
{
    p->setPen(Qt::black);
    p->drawRect(40, 10, 450, 210);
    p->drawText(QRectF(40, 225, 450, 20), Qt::AlignCenter, QStringLiteral("Время, с"));
    for (int k = 0; k < 2; ++k) {
        QPainterPath curve;
        for (int x = 0; x <= 450; ++x) {
            const double y = 115 + 60 * std::sin(x / (20.0 + 7 * k + 5 * ASeance)) * (k ? 0.6 : 1);
            x == 0 ? curve.moveTo(40 + x, y) : curve.lineTo(40 + x, y);
        }
        p->setPen(QPen(k ? Qt::blue : Qt::darkGreen, 1));
        p->drawPath(curve);
    }
}

// The cell filling of the export.
void FillCell(TWordTable& ATable, int ARow, int AColumn, const QString& AText, double ASize,
              bool ABold, TWdParagraphAlignment AAlign, bool AHeight)
{
    TWordCell& cell = ATable.Cell(ARow, AColumn);
    cell.Range().SetAlignment(AAlign);
    cell.Range().SetText(AText);
    TWordRange r = cell.Range();
    r.SetFontSize(ASize);
    r.SetBold(ABold);
    if (AHeight)
        cell.SetHeight(16);
}

} // namespace

void BuildSampleReport(TWordDocument& ADoc)
{
    const auto end = [&ADoc] { return ADoc.Range(ADoc.End() - 1); };
    ADoc.SetHideSpellingErrors(true);
    ADoc.SetHideGrammaticalErrors(true);

    TWordRange title = ADoc.Range();
    title.SetFontSize(12);
    title.SetFontName(QStringLiteral("Arial"));
    title.SetAlignment(wdAlignParagraphCenter);
    title.InsertBefore(QStringLiteral("КЕЛЬВОРИЧЕСКОЕ ИССЛЕДОВАНИЕ"));
    title.InsertAfter(QStringLiteral("\r\n"));
    title.InsertParagraphAfter();
    end().SetFontSize(9);

    const QLocale ru(QLocale::Russian);
    TWordTable& patient = ADoc.AddTable(end(), 6, 2);
    const QStringList labels = {
        QStringLiteral("Ф.И.О.Пациента: "), QStringLiteral("Дата рождения: "),
        QStringLiteral("Длина стопы (мм): "), QStringLiteral("Дата процедуры: "),
        QStringLiteral("Ф.И.О.Врача: ")};
    const QStringList values = {
        QStringLiteral("Иванов Иван Иванович"),
        ru.toString(QDate(1970, 5, 1), QLocale::ShortFormat), QStringLiteral("270"),
        ru.toString(QDate(2017, 3, 15), QLocale::ShortFormat), QStringLiteral("Петров П.П.")};
    for (int i = 0; i < 5; ++i) {
        FillCell(patient, i + 1, 1, labels[i], 9, false, wdAlignParagraphRight, true);
        FillCell(patient, i + 1, 2, QLatin1Char(' ') + values[i], 9, false, wdAlignParagraphLeft,
                 true);
    }
    patient.SetLeftPadding(20);
    patient.AutoFitColumn(1);
    patient.AutoFitColumn(2);

    end().InsertAfter(QStringLiteral("\r\nЗАПИСИ\r\n"));
    TWordTable& seances = ADoc.AddTable(end(), 2, 2);
    const QStringList conditions = {
        QStringLiteral("Глаза открыты\r\nАмериканская постановка\r\nДлительность сеанса: 60"),
        QStringLiteral("Глаза закрыты\r\nЕвропейская постановка\r\nДлительность сеанса: 30")};
    for (int i = 0; i < 2; ++i) {
        FillCell(seances, i + 1, 1, conditions[i], 9, false, wdAlignParagraphLeft, false);
        seances.Cell(i + 1, 2).Range().Paste(
            TWordPicture::Render(QSize(200, 200), [i](QPainter* p) { Statokinesiogram(p, i); }));
    }

    end().InsertBreak();
    end().SetFontSize(9);
    end().InsertAfter(QStringLiteral("Стабилограммы\r\n"));
    for (int i = 0; i < 2; ++i) {
        TWordRange e = end();
        e.SetAlignment(wdAlignParagraphLeft);
        e.SetFontSize(8);
        end().InsertAfter(QStringLiteral("Сеанс %1\r\n").arg(i + 1));
        end().Paste(TWordPicture::Render(QSize(500, 250), [i](QPainter* p) { Stabilogram(p, i); }));
        end().InsertAfter(QStringLiteral("\r\n"));
    }

    end().InsertAfter(QStringLiteral("\r\nРезультаты\r\n"));
    TWordTable& results = ADoc.AddTable(end(), SampleResultRows, SampleResultColumns);
    for (int r = 0; r < SampleResultRows; ++r) {
        for (int c = 0; c < SampleResultColumns; ++c) {
            QString text;
            if (r == 0)
                text = QStringList{QStringLiteral("Параметр"), QStringLiteral("Ед."),
                                   QStringLiteral("Сеанс 1"), QStringLiteral("Сеанс 2")}[c];
            else if (c == 0)
                text = QStringLiteral("Параметр номер %1").arg(r);
            else if (c == 1)
                text = QStringLiteral("мм");
            else
                text = QString::number(r * 1.5 + c, 'f', 2);
            FillCell(results, r + 1, c + 1, text, 8, false, wdAlignParagraphLeft, true);
            for (TWdBorderType side : {wdBorderTop, wdBorderBottom, wdBorderLeft, wdBorderRight})
                results.Cell(r + 1, c + 1).SetBorder(side, wdLineStyleSingle);
        }
    }
    results.SetColumnWidth(1, 130);
    for (int c = 2; c <= SampleResultColumns; ++c)
        results.SetColumnWidth(c, 46);
    for (TWdBorderType side : {wdBorderTop, wdBorderBottom, wdBorderLeft, wdBorderRight})
        results.SetBorder(side, wdLineStyleDouble);
}

QString RunTool(const QString& AProgram, const QStringList& AArgs, int ATimeoutMs, QString* AError)
{
    QProcess p;
    p.start(AProgram, AArgs);
    if (!p.waitForFinished(ATimeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        *AError = AProgram + QLatin1String(": ") + p.errorString() + QLatin1Char(' ') +
                  QString::fromLocal8Bit(p.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool RealReaderRequired()
{
    return !qEnvironmentVariableIsEmpty("CI");
}

QString ConvertToPdf(const QString& ASoffice, const QString& ADocx, QString* AError)
{
    const QFileInfo docx(ADocx);
    const QString profile =
        QUrl::fromLocalFile(docx.dir().filePath(QStringLiteral("profile"))).toString();
    RunTool(ASoffice,
            {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
             docx.absolutePath(), docx.absoluteFilePath()},
            180000, AError);
    if (!AError->isEmpty())
        return QString();
    const QString pdf = docx.dir().filePath(docx.completeBaseName() + QStringLiteral(".pdf"));
    if (!QFile::exists(pdf)) {
        *AError = QStringLiteral("no PDF was written");
        return QString();
    }
    return pdf;
}

bool KeepSamples(const QStringList& AFiles)
{
    const QString keep = qEnvironmentVariable("KELVOR_REPORT_SAMPLE_DIR");
    if (keep.isEmpty())
        return true;
    QDir().mkpath(keep);
    for (const QString& f : AFiles) {
        const QString target = QDir(keep).filePath(QFileInfo(f).fileName());
        QFile::remove(target);
        if (!QFile::copy(f, target))
            return false;
    }
    return true;
}

} // namespace kelvor::test
