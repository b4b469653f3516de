// The document as Office Open XML (WordprocessingML): the XML parts written
// here, packed with libzip in memory, and the file put in place only when it
// is complete and on disk.
#include "report/wordmodel_p.h"
#include "base/savefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QXmlStreamWriter>

#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace kelvor {

using namespace wordmodel;

namespace {

const QString NsW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString NsR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString NsWp =
    QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString NsA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString NsPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QString NsPackageRels =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString RelBase = NsR + QLatin1Char('/');

QString Twips(double APoints)
{
    return QString::number(std::lround(APoints * 20));
}

QString Emu(double APoints)
{
    return QString::number(std::llround(APoints * 12700));
}

const char* AlignmentValue(TWdParagraphAlignment AAlignment)
{
    switch (AAlignment) {
    case wdAlignParagraphCenter:
        return "center";
    case wdAlignParagraphRight:
        return "right";
    case wdAlignParagraphLeft:
        break;
    }
    return "left";
}

// A QXmlStreamWriter that writes element and attribute names as given
// ("w:p"); the namespaces are declared on each part's root.
class TXml {
public:
    TXml() : FXml(&FBytes) { FXml.writeStartDocument(QStringLiteral("1.0"), true); }
    void Start(const char* AName) { FXml.writeStartElement(QLatin1String(AName)); }
    void End() { FXml.writeEndElement(); }
    void Attr(const char* AName, const QString& AValue)
    {
        FXml.writeAttribute(QLatin1String(AName), AValue);
    }
    void Attr(const char* AName, const char* AValue) { Attr(AName, QString::fromLatin1(AValue)); }
    void Empty(const char* AName) { FXml.writeEmptyElement(QLatin1String(AName)); }
    void Empty(const char* AName, const char* AAttr, const QString& AValue)
    {
        Empty(AName);
        Attr(AAttr, AValue);
    }
    void Text(const QString& AText) { FXml.writeCharacters(AText); }
    void TextElement(const char* AName, const QString& AText)
    {
        FXml.writeTextElement(QLatin1String(AName), AText);
    }
    QByteArray Finish()
    {
        FXml.writeEndDocument();
        // The writer stops at a character XML cannot carry; the model never
        // holds one, so this is a fault of ours, not of the user's text.
        if (FXml.hasError())
            throw EWordError(QStringLiteral("Cannot write the document: invalid XML"));
        return FBytes;
    }

private:
    QByteArray FBytes;
    QXmlStreamWriter FXml;
};

struct TPart {
    QByteArray Name;
    QByteArray Data;
    bool Compress;
};

// Packs the parts into a zip archive in memory.
QByteArray Zip(const std::vector<TPart>& AParts)
{
    zip_error_t err;
    zip_error_init(&err);
    const auto fail = [](const char* AWhat, const QString& AReason) {
        throw EWordError(
            QStringLiteral("Cannot pack the document (%1): %2").arg(QLatin1String(AWhat), AReason));
    };
    zip_source_t* mem = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!mem)
        fail("buffer", QString::fromLocal8Bit(zip_error_strerror(&err)));
    zip_t* za = zip_open_from_source(mem, ZIP_TRUNCATE, &err);
    if (!za) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&err));
        zip_source_free(mem);
        fail("open", reason);
    }
    zip_source_keep(mem); // read back after zip_close
    const auto abandon = [&](const char* AWhat) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        zip_source_free(mem);
        fail(AWhat, reason);
    };
    const time_t now = QDateTime::currentSecsSinceEpoch();
    for (const TPart& part : AParts) {
        zip_source_t* src = zip_source_buffer(za, part.Data.constData(), part.Data.size(), 0);
        if (!src)
            abandon("source");
        const zip_int64_t index =
            zip_file_add(za, part.Name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            abandon("add");
        }
        if (zip_set_file_compression(za, index, part.Compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) <
                0 ||
            zip_file_set_mtime(za, index, now, 0) < 0)
            abandon("entry");
    }
    if (zip_close(za) < 0)
        abandon("close");

    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(mem, &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(mem) < 0) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(zip_source_error(mem)));
        zip_source_free(mem);
        fail("read", reason);
    }
    out.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t got = zip_source_read(mem, out.data(), st.size);
    zip_source_close(mem);
    zip_source_free(mem);
    if (got != static_cast<zip_int64_t>(st.size))
        fail("read", QStringLiteral("short read"));
    return out;
}

} // namespace

class TDocxWriter {
public:
    explicit TDocxWriter(const TWordDocument& ADoc) : FDoc(ADoc) {}
    QByteArray Build();

private:
    QByteArray DocumentXml();
    QByteArray DocumentRelsXml() const;
    QByteArray ContentTypesXml() const;
    QByteArray PackageRelsXml() const;
    QByteArray StylesXml() const;
    QByteArray SettingsXml() const;
    QByteArray CoreXml() const;
    QByteArray AppXml() const;

    void Story(const TStory& AStory);
    void Paragraph(const TParagraph& APara);
    void RunProperties(const TWordFont& AFont);
    void Picture(int AIndex);
    void Table(const TWordTable& ATable);
    void Border(const char* AName, TWdLineStyle AStyle);

    const TWordDocument& FDoc;
    TXml* FXml = nullptr;
    std::vector<int> FMedia; // picture indexes in the order of their media files
    int FDrawings = 0;
};

QByteArray TDocxWriter::Build()
{
    const QByteArray document = DocumentXml(); // first: it finds the media
    std::vector<TPart> parts = {
        {"[Content_Types].xml", ContentTypesXml(), true},
        {"_rels/.rels", PackageRelsXml(), true},
        {"word/document.xml", document, true},
        {"word/_rels/document.xml.rels", DocumentRelsXml(), true},
        {"word/styles.xml", StylesXml(), true},
        {"word/settings.xml", SettingsXml(), true},
        {"docProps/core.xml", CoreXml(), true},
        {"docProps/app.xml", AppXml(), true},
    };
    for (size_t i = 0; i < FMedia.size(); ++i)
        parts.push_back({"word/media/image" + QByteArray::number(qulonglong(i + 1)) + ".png",
                         FDoc.FPictures[FMedia[i]].Png(), false});
    return Zip(parts);
}

QByteArray TDocxWriter::DocumentXml()
{
    TXml xml;
    FXml = &xml;
    xml.Start("w:document");
    xml.Attr("xmlns:w", NsW);
    xml.Attr("xmlns:r", NsR);
    xml.Attr("xmlns:wp", NsWp);
    xml.Attr("xmlns:a", NsA);
    xml.Attr("xmlns:pic", NsPic);
    xml.Start("w:body");
    Story(*FDoc.FBody);
    xml.Start("w:sectPr");
    xml.Empty("w:pgSz");
    xml.Attr("w:w", Twips(WordPageWidth));
    xml.Attr("w:h", Twips(WordPageHeight));
    xml.Empty("w:pgMar");
    xml.Attr("w:top", Twips(WordMarginTop));
    xml.Attr("w:right", Twips(WordMarginRight));
    xml.Attr("w:bottom", Twips(WordMarginBottom));
    xml.Attr("w:left", Twips(WordMarginLeft));
    xml.Attr("w:header", Twips(35.4));
    xml.Attr("w:footer", Twips(35.4));
    xml.Attr("w:gutter", "0");
    xml.End(); // sectPr
    xml.End(); // body
    xml.End(); // document
    FXml = nullptr;
    return xml.Finish();
}

void TDocxWriter::Story(const TStory& AStory)
{
    for (const TBlock& block : AStory.Blocks) {
        if (block.Table)
            Table(*block.Table);
        else
            Paragraph(block.Para);
    }
}

void TDocxWriter::RunProperties(const TWordFont& AFont)
{
    TXml& x = *FXml;
    x.Start("w:rPr");
    x.Empty("w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
        x.Attr(a, AFont.Name);
    if (AFont.Bold) {
        x.Empty("w:b");
        x.Empty("w:bCs");
    }
    const QString halfPoints = QString::number(std::lround(AFont.Size * 2));
    x.Empty("w:sz", "w:val", halfPoints);
    x.Empty("w:szCs", "w:val", halfPoints);
    x.End();
}

void TDocxWriter::Paragraph(const TParagraph& APara)
{
    TXml& x = *FXml;
    x.Start("w:p");
    x.Start("w:pPr");
    x.Empty("w:jc", "w:val", QLatin1String(AlignmentValue(APara.Alignment)));
    RunProperties(APara.Mark);
    x.End();
    for (const TItem& item : APara.Items) {
        x.Start("w:r");
        RunProperties(item.Font);
        switch (item.Kind) {
        case ikText:
            x.Start("w:t");
            x.Attr("xml:space", "preserve");
            x.Text(item.Text);
            x.End();
            break;
        case ikTab:
            x.Empty("w:tab");
            break;
        case ikLineBreak:
            x.Empty("w:br");
            break;
        case ikPageBreak:
            x.Empty("w:br", "w:type", QStringLiteral("page"));
            break;
        case ikPicture:
            Picture(item.Picture);
            break;
        }
        x.End();
    }
    x.End();
}

void TDocxWriter::Picture(int AIndex)
{
    const TWordPicture& pic = FDoc.FPictures.at(AIndex);
    auto media = std::find(FMedia.begin(), FMedia.end(), AIndex);
    if (media == FMedia.end())
        media = FMedia.insert(FMedia.end(), AIndex);
    const int number = static_cast<int>(media - FMedia.begin()) + 1;
    const QString rel = QStringLiteral("rIdImage%1").arg(number);
    const QString file = QStringLiteral("image%1.png").arg(number);
    const QString id = QString::number(++FDrawings);
    const QString cx = Emu(pic.SizePt().width());
    const QString cy = Emu(pic.SizePt().height());

    TXml& x = *FXml;
    x.Start("w:drawing");
    x.Start("wp:inline");
    for (const char* a : {"distT", "distB", "distL", "distR"})
        x.Attr(a, "0");
    x.Empty("wp:extent");
    x.Attr("cx", cx);
    x.Attr("cy", cy);
    x.Empty("wp:effectExtent");
    for (const char* a : {"l", "t", "r", "b"})
        x.Attr(a, "0");
    x.Empty("wp:docPr");
    x.Attr("id", id);
    x.Attr("name", QStringLiteral("Picture ") + id);
    x.Start("wp:cNvGraphicFramePr");
    x.Empty("a:graphicFrameLocks", "noChangeAspect", QStringLiteral("1"));
    x.End();
    x.Start("a:graphic");
    x.Start("a:graphicData");
    x.Attr("uri", NsPic);
    x.Start("pic:pic");
    x.Start("pic:nvPicPr");
    x.Empty("pic:cNvPr");
    x.Attr("id", "0");
    x.Attr("name", file);
    x.Empty("pic:cNvPicPr");
    x.End();
    x.Start("pic:blipFill");
    x.Empty("a:blip", "r:embed", rel);
    x.Start("a:stretch");
    x.Empty("a:fillRect");
    x.End();
    x.End();
    x.Start("pic:spPr");
    x.Start("a:xfrm");
    x.Empty("a:off");
    x.Attr("x", "0");
    x.Attr("y", "0");
    x.Empty("a:ext");
    x.Attr("cx", cx);
    x.Attr("cy", cy);
    x.End();
    x.Start("a:prstGeom");
    x.Attr("prst", "rect");
    x.Empty("a:avLst");
    x.End();
    x.End(); // spPr
    x.End(); // pic
    x.End(); // graphicData
    x.End(); // graphic
    x.End(); // inline
    x.End(); // drawing
}

void TDocxWriter::Border(const char* AName, TWdLineStyle AStyle)
{
    TXml& x = *FXml;
    x.Empty(AName);
    switch (AStyle) {
    case wdLineStyleSingle:
        x.Attr("w:val", "single");
        break;
    case wdLineStyleDouble:
        x.Attr("w:val", "double");
        break;
    case wdLineStyleNone:
        x.Attr("w:val", "nil");
        return;
    }
    x.Attr("w:sz", "4"); // half a point, Word's default line
    x.Attr("w:space", "0");
    x.Attr("w:color", "auto");
}

void TDocxWriter::Table(const TWordTable& ATable)
{
    static const char* const sides[] = {"w:top", "w:left", "w:bottom", "w:right"};
    TXml& x = *FXml;
    double total = 0;
    for (double w : ATable.FWidths)
        total += w;

    x.Start("w:tbl");
    x.Start("w:tblPr");
    x.Empty("w:tblW");
    x.Attr("w:w", Twips(total));
    x.Attr("w:type", "dxa");
    x.Start("w:tblBorders");
    for (int i = 0; i < 4; ++i)
        Border(sides[i], ATable.FBorders[i]);
    Border("w:insideH", ATable.FInside);
    Border("w:insideV", ATable.FInside);
    x.End();
    // Widths as set: the same in every reader.
    x.Empty("w:tblLayout", "w:type", QStringLiteral("fixed"));
    x.Start("w:tblCellMar");
    x.Empty("w:left");
    x.Attr("w:w", Twips(ATable.FLeftPadding));
    x.Attr("w:type", "dxa");
    x.Empty("w:right");
    x.Attr("w:w", Twips(ATable.FRightPadding));
    x.Attr("w:type", "dxa");
    x.End();
    x.End(); // tblPr

    x.Start("w:tblGrid");
    for (double w : ATable.FWidths)
        x.Empty("w:gridCol", "w:w", Twips(w));
    x.End();

    for (int r = 1; r <= ATable.Rows(); ++r) {
        x.Start("w:tr");
        const bool heading = r <= ATable.FHeadingRows;
        if (ATable.FHeights[r - 1] > 0 || heading) {
            x.Start("w:trPr");
            if (ATable.FHeights[r - 1] > 0) {
                x.Empty("w:trHeight");
                x.Attr("w:val", Twips(ATable.FHeights[r - 1]));
                x.Attr("w:hRule", "atLeast");
            }
            if (heading)
                x.Empty("w:tblHeader"); // repeated on every page
            x.End();
        }
        for (int c = 1; c <= ATable.Columns(); ++c) {
            const TWordCell& cell = ATable.Cell(r, c);
            x.Start("w:tc");
            x.Start("w:tcPr");
            x.Empty("w:tcW");
            x.Attr("w:w", Twips(ATable.FWidths[c - 1]));
            x.Attr("w:type", "dxa");
            bool any = false;
            for (const auto& b : cell.FBorders)
                any = any || b.has_value();
            if (any) {
                x.Start("w:tcBorders");
                for (int i = 0; i < 4; ++i)
                    if (cell.FBorders[i])
                        Border(sides[i], *cell.FBorders[i]);
                x.End();
            }
            x.End(); // tcPr
            Story(TInternals::CellStory(cell));
            x.End(); // tc
        }
        x.End(); // tr
    }
    x.End(); // tbl
}

QByteArray TDocxWriter::DocumentRelsXml() const
{
    TXml x;
    x.Start("Relationships");
    x.Attr("xmlns", NsPackageRels);
    const auto rel = [&](const QString& AId, const QString& AType, const QString& ATarget) {
        x.Empty("Relationship");
        x.Attr("Id", AId);
        x.Attr("Type", RelBase + AType);
        x.Attr("Target", ATarget);
    };
    rel(QStringLiteral("rIdStyles"), QStringLiteral("styles"), QStringLiteral("styles.xml"));
    rel(QStringLiteral("rIdSettings"), QStringLiteral("settings"), QStringLiteral("settings.xml"));
    for (size_t i = 1; i <= FMedia.size(); ++i)
        rel(QStringLiteral("rIdImage%1").arg(i), QStringLiteral("image"),
            QStringLiteral("media/image%1.png").arg(i));
    x.End();
    return x.Finish();
}

QByteArray TDocxWriter::ContentTypesXml() const
{
    TXml x;
    x.Start("Types");
    x.Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
    const auto def = [&](const char* AExt, const char* AType) {
        x.Empty("Default");
        x.Attr("Extension", AExt);
        x.Attr("ContentType", AType);
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    def("png", "image/png");
    const auto over = [&](const char* APart, const char* AType) {
        x.Empty("Override");
        x.Attr("PartName", APart);
        x.Attr("ContentType", AType);
    };
    over("/word/document.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    over("/word/styles.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    over("/word/settings.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
    over("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    over("/docProps/app.xml",
         "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    x.End();
    return x.Finish();
}

QByteArray TDocxWriter::PackageRelsXml() const
{
    TXml x;
    x.Start("Relationships");
    x.Attr("xmlns", NsPackageRels);
    const auto rel = [&](const char* AId, const QString& AType, const char* ATarget) {
        x.Empty("Relationship");
        x.Attr("Id", AId);
        x.Attr("Type", AType);
        x.Attr("Target", ATarget);
    };
    rel("rId1", RelBase + QStringLiteral("officeDocument"), "word/document.xml");
    rel("rId2", NsPackageRels + QStringLiteral("/metadata/core-properties"), "docProps/core.xml");
    rel("rId3", RelBase + QStringLiteral("extended-properties"), "docProps/app.xml");
    x.End();
    return x.Finish();
}

QByteArray TDocxWriter::StylesXml() const
{
    const TWordFont normal;
    TXml x;
    x.Start("w:styles");
    x.Attr("xmlns:w", NsW);
    x.Start("w:docDefaults");
    x.Start("w:rPrDefault");
    x.Start("w:rPr");
    x.Empty("w:rFonts");
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
        x.Attr(a, normal.Name);
    const QString halfPoints = QString::number(std::lround(normal.Size * 2));
    x.Empty("w:sz", "w:val", halfPoints);
    x.Empty("w:szCs", "w:val", halfPoints);
    x.Empty("w:lang");
    x.Attr("w:val", "ru-RU");
    x.Attr("w:eastAsia", "ru-RU");
    x.Attr("w:bidi", "ar-SA");
    x.End();
    x.End();
    x.Start("w:pPrDefault");
    x.Start("w:pPr");
    // Single lines, no space between paragraphs.
    x.Empty("w:spacing");
    x.Attr("w:after", "0");
    x.Attr("w:line", "240");
    x.Attr("w:lineRule", "auto");
    x.End();
    x.End();
    x.End(); // docDefaults

    x.Start("w:style");
    x.Attr("w:type", "paragraph");
    x.Attr("w:default", "1");
    x.Attr("w:styleId", "Normal");
    x.Empty("w:name", "w:val", QStringLiteral("Normal"));
    x.Empty("w:qFormat");
    x.End();
    x.Start("w:style");
    x.Attr("w:type", "table");
    x.Attr("w:default", "1");
    x.Attr("w:styleId", "TableNormal");
    x.Empty("w:name", "w:val", QStringLiteral("Normal Table"));
    x.Empty("w:semiHidden");
    x.Empty("w:unhideWhenUsed");
    x.Start("w:tblPr");
    x.Empty("w:tblInd");
    x.Attr("w:w", "0");
    x.Attr("w:type", "dxa");
    x.Start("w:tblCellMar");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) {
        const bool across = std::strcmp(side, "w:left") == 0 || std::strcmp(side, "w:right") == 0;
        x.Empty(side);
        x.Attr("w:w", across ? Twips(WordDefaultCellPadding) : QStringLiteral("0"));
        x.Attr("w:type", "dxa");
    }
    x.End();
    x.End();
    x.End(); // style
    x.End(); // styles
    return x.Finish();
}

QByteArray TDocxWriter::SettingsXml() const
{
    TXml x;
    x.Start("w:settings");
    x.Attr("xmlns:w", NsW);
    if (FDoc.FHideSpelling)
        x.Empty("w:hideSpellingErrors");
    if (FDoc.FHideGrammar)
        x.Empty("w:hideGrammaticalErrors");
    x.Empty("w:defaultTabStop", "w:val", Twips(35.4));
    x.Empty("w:characterSpacingControl", "w:val", QStringLiteral("doNotCompress"));
    x.Start("w:compat");
    // Opened as a current document, not in compatibility mode.
    x.Empty("w:compatSetting");
    x.Attr("w:name", "compatibilityMode");
    x.Attr("w:uri", "http://schemas.microsoft.com/office/word");
    x.Attr("w:val", "15");
    x.End();
    x.End();
    return x.Finish();
}

QByteArray TDocxWriter::CoreXml() const
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    TXml x;
    x.Start("cp:coreProperties");
    x.Attr("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    x.Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/");
    x.Attr("xmlns:dcterms", "http://purl.org/dc/terms/");
    x.Attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    if (!FDoc.FTitle.isEmpty())
        x.TextElement("dc:title", FDoc.FTitle);
    for (const char* name : {"dcterms:created", "dcterms:modified"}) {
        x.Start(name);
        x.Attr("xsi:type", "dcterms:W3CDTF");
        x.Text(now);
        x.End();
    }
    x.End();
    return x.Finish();
}

QByteArray TDocxWriter::AppXml() const
{
    QString app = CleanName(QCoreApplication::applicationName());
    if (app.isEmpty())
        app = QStringLiteral("Kelvor");
    TXml x;
    x.Start("Properties");
    x.Attr("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
    x.TextElement("Application", app);
    x.End();
    return x.Finish();
}

// ---- TWordDocument: the parts that write ----------------------------------

QByteArray TWordDocument::ToDocx() const
{
    return TDocxWriter(*this).Build();
}

void TWordDocument::SaveAs(const QString& AFileName) const
{
    const auto failure = [&AFileName](const QString& AReason) {
        // The operator reads this in the error box of the export.
        return EWordError(QStringLiteral("Не удалось сохранить файл \"%1\". %2")
                              .arg(QDir::toNativeSeparators(AFileName), AReason));
    };
    if (AFileName.isEmpty())
        throw failure(QStringLiteral("Имя файла не задано."));
    const QByteArray bytes = ToDocx();

    // The new file replaces the target only after the last byte reached the disk.
    const QString reason = WriteFileSafely(AFileName, bytes);
    if (!reason.isEmpty())
        throw failure(reason);
}

} // namespace kelvor
