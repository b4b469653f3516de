// The XML subset: reading, byte-exact writing, files with and without
// byte-order marks, parse errors, and the tree's notifications.
#include "persist/errors.h"
#include "persist/xmltree.h"
#include "tests/common/files.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvor;
using test::ReadFile;
using test::WriteFile;

namespace {

QByteArray Reparsed(const QByteArray& text)
{
    TXMLTree tree;
    LoadXMLText(text, &tree);
    return tree.Text();
}
} // namespace

class TestXMLTree : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void readsAndWritesTheSubset_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("open and close") << QByteArray("<a></a>") << QByteArray("<a />\r\n");
        QTest::newRow("empty tag") << QByteArray("<a/>") << QByteArray("<a />\r\n");
        QTest::newRow("empty tag with blank") << QByteArray("<a />") << QByteArray("<a />\r\n");
        QTest::newRow("blanks around names and =")
            << QByteArray("<a x = \"1\"   y=\"2\"/>") << QByteArray("<a x=\"1\" y=\"2\" />\r\n");
        QTest::newRow("text trimmed, break and tab become blanks")
            << QByteArray("<a>  a\r\n\tb  </a>") << QByteArray("<a>\r\n  a  b\r\n</a>\r\n");
        QTest::newRow("last text run wins")
            << QByteArray("<a>x<b/>y</a>") << QByteArray("<a>\r\n  y\r\n  <b />\r\n</a>\r\n");
        QTest::newRow("closing by position")
            << QByteArray("<a><b></a></b>") << QByteArray("<a>\r\n  <b />\r\n</a>\r\n");
        QTest::newRow("comment opens an element")
            << QByteArray("<x><!-- c --><y/></x>")
            << QByteArray("<x>\r\n  <!-->\r\n    <y />\r\n  </!-->\r\n</x>\r\n");
        QTest::newRow("text before the first tag is not written")
            << QByteArray("lead<a/>") << QByteArray("<a />\r\n");
        QTest::newRow("lone < is text") << QByteArray("<abc") << QByteArray();
        QTest::newRow("declaration removed")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<a/>") << QByteArray("<a />\r\n");
        QTest::newRow("tag spanning lines, tab in a value")
            << QByteArray("<a\r\n x=\"1\tz\"\n\ty=\"2\"\r/>")
            << QByteArray("<a x=\"1 z\" y=\"2\" />\r\n");
        QTest::newRow("LF and CR line breaks")
            << QByteArray("<a>\n<b>\rt\n</b>\n</a>")
            << QByteArray("<a>\r\n  <b>\r\n    t\r\n  </b>\r\n</a>\r\n");
        QTest::newRow("nested and siblings")
            << QByteArray("<r><a k=\"v\"><b/><c>t</c></a><d/></r>")
            << QByteArray("<r>\r\n  <a k=\"v\">\r\n    <b />\r\n    <c>\r\n      t\r\n    </c>\r\n"
                          "  </a>\r\n  <d />\r\n</r>\r\n");
        QTest::newRow("single quotes do not delimit")
            << QByteArray("<a x='1' y=\"2\"/>") << QByteArray("<a x=\"2\" />\r\n");
        QTest::newRow("CDATA in any letter case, lines and tabs")
            << QByteArray("<a><![cdata[line1\r\n\tline2]]></a>")
            << QByteArray("<a>\r\n  <![CDATA[line1\r\n\tline2]]>\r\n</a>\r\n");
        // Found by fuzzing: "< /a>" opened an element named "/a", written
        // back as a closing tag.
        QTest::newRow("blanks around a tag's text")
            << QByteArray("<a>< /a><b/ >< / x>") << QByteArray("<a />\r\n<b />\r\n");
        QTest::newRow("closing tag at the end at top level is harmless")
            << QByteArray("<a/></a>") << QByteArray("<a />\r\n");
    }

    void readsAndWritesTheSubset()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(Reparsed(input), written);
        // What is written reads back to the same text.
        if (!written.isEmpty())
            QCOMPARE(Reparsed(written), written);
    }

    void oddNamesSettleAfterOneWrite()
    {
        // Found by fuzzing: a tag without a blank keeps its name as it is,
        // while a name read before a blank is trimmed of every byte up to the
        // blank. Written once, such a name settles.
        const QByteArray input("\0\0\xff\xfe<\0a\0/\0>\0", 12);
        const QByteArray written = Reparsed(input);
        QCOMPARE(written, QByteArray("<a\0 />\r\n", 8));
        QCOMPARE(Reparsed(written), QByteArray("<a />\r\n"));
        QCOMPARE(Reparsed(Reparsed(written)), QByteArray("<a />\r\n"));

        // Reading a name drops one trailing "/": "<//" keeps one, and loses
        // it when read before a blank.
        QCOMPARE(Reparsed("<<//>"), QByteArray("<</ />\r\n"));
        QCOMPARE(Reparsed("<</ />"), QByteArray("<< />\r\n"));
        // Each write and read takes two of many.
        QCOMPARE(Reparsed("<a//// x=\"1\">"), QByteArray("<a// x=\"1\" />\r\n"));
        QCOMPARE(Reparsed("<a// x=\"1\" />"), QByteArray("<a x=\"1\" />\r\n"));
    }

    void treeOfTheSubset()
    {
        TXMLTree tree;
        LoadXMLText("lead<a>x<b/>y</a>", &tree);
        QCOMPARE(tree.Name(), QByteArray("root"));
        QCOMPARE(tree.Value().ToText8(), QByteArray("lead"));
        QCOMPARE(tree.Nodes().size(), 1);
        const TXMLNode* a = tree.Nodes().first();
        QCOMPARE(a->Value().ToText8(), QByteArray("y"));
        QCOMPARE(a->Nodes().size(), 1);
        QCOMPARE(a->Nodes().first()->Name(), QByteArray("b"));
        QCOMPARE(a->Nodes().first()->Value().ToText8(), QByteArray());

        // A CDATA section is held escaped.
        LoadXMLText("<a><![CDATA[line1\r\n\tline2]]></a>", &tree);
        QCOMPARE(tree.Nodes().first()->Value().ToText8(), QByteArray("line1\\n \\t line2"));
        QCOMPARE(tree.Nodes().first()->ValueType(), xvtCDATA);

        LoadXMLText("<abc", &tree);
        QVERIFY(tree.Nodes().isEmpty());
        QCOMPARE(tree.Value().ToText8(), QByteArray("abc"));

        LoadXMLText("<!-- c --><y/>", &tree);
        QCOMPARE(tree.Nodes().first()->Name(), QByteArray("!--"));
        QCOMPARE(tree.Nodes().first()->Nodes().first()->Name(), QByteArray("y"));
    }

    void openElementsAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("open");
        QTest::newRow("closed") << QByteArray("<a><b/></a>") << 0;
        QTest::newRow("cut short") << QByteArray("<a><b><c x=\"1\"/>") << 2;
        QTest::newRow("cut inside a tag") << QByteArray("<a><b><c x=\"1") << 2;
        QTest::newRow("extra closing tag") << QByteArray("<a></a></b>") << 0;
    }

    void openElementsAtTheEnd()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, open);
        TXMLTree tree;
        LoadXMLText(input, &tree);
        QCOMPARE(tree.OpenElements(), open);
        LoadXMLText(QByteArray(), &tree);
        QCOMPARE(tree.OpenElements(), 0);
    }

    void tokens()
    {
        TXMLTree tree;
        LoadXMLText("<a x=\"1\">t<![CDATA[c\r\nd]]><b/></a>", &tree);
        QCOMPARE(tree.Lines,
                 QByteArrayList({"OT:a x=\"1\"", "TX:t", "CD:c\\n d", "ET:b/", "CT:a"}));
    }

    void attributeValuesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QByteArray("Иванов") << QByteArray("Иванов");
        QTest::newRow("quote") << QByteArray("Иван \"Ваня\"")
                               << QByteArray("Иван &quot;Ваня&quot;");
        QTest::newRow("brackets") << QByteArray("<b>x</b>") << QByteArray("&lt;b&gt;x&lt;/b&gt;");
        QTest::newRow("ampersand") << QByteArray("A & B") << QByteArray("A &amp; B");
        QTest::newRow("entity text") << QByteArray("&amp;") << QByteArray("&amp;amp;");
        QTest::newRow("UTF-8 bytes pass")
            << QByteArray("\xd0\x98\xd0\xb2") << QByteArray("\xd0\x98\xd0\xb2");
    }

    void attributeValuesRoundTrip()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, written);
        TXMLTree tree;
        tree.AddNode("a")->AddAttribute("v", value);
        const QByteArray text = tree.Text();
        QCOMPARE(text, "<a v=\"" + written + "\" />\r\n");
        TXMLTree back;
        LoadXMLText(text, &back);
        QCOMPARE(back.Nodes().first()->AttrValue("v").ToText8(), value);
    }

    void earlierFilesReadAsBefore()
    {
        // Files of before held no quote or bracket in a value; a lone "&" and
        // unknown entities stay as they are.
        TXMLTree tree;
        LoadXMLText("<a v=\"A & B &nbsp; &#65; &\" />", &tree);
        QCOMPARE(tree.Nodes().first()->AttrValue("v").ToText8(),
                 QByteArray("A & B &nbsp; &#65; &"));
    }

    void writesValuesOfEveryKind()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TXMLTree tree;
        TXMLNode* a = tree.AddNode("a");
        a->AddAttribute("i", 42);
        a->AddAttribute("f", 42285.580723159724);
        a->AddAttribute("w", QStringLiteral("Юля"));
        a->AddAttribute("t", QByteArray("\xde"));
        TXMLNode* b = a->AddNode("b", -7);
        b->SetValueType(xvtString);
        QCOMPARE(tree.Text(), QByteArray("<a i=\"42\" f=\"42285,5807231597\" w=\"\xde\xeb\xff\" "
                                         "t=\"\xde\">\r\n  <b>\r\n    -7\r\n  </b>\r\n</a>\r\n"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(tree.Nodes().first()->document(1),
                 QByteArray("  <a i=\"42\" f=\"42285.5807231597\" w=\"\xde\xeb\xff\" "
                            "t=\"\xde\">\r\n    <b>\r\n      -7\r\n    </b>\r\n  </a>\r\n"));
        // A null attribute value cannot be written.
        a->AddAttribute("n", TXMLValue());
        QVERIFY_THROWS_EXCEPTION(EConvertError, tree.Text());
    }

    void parseErrors_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty markup") << QByteArray("<a><></a>");
        QTest::newRow("blank markup") << QByteArray("<a>< \t></a>");
        // Found by fuzzing: written back, this could not be read.
        QTest::newRow("tag named like CDATA") << QByteArray("<a><\x01![cdata[x/></a>");
        QTest::newRow("opening tag name kept with a \"/\" at its end")
            << QByteArray("<r><x/// y><b/></x></r>");
        QTest::newRow("opening tag name ending in \"/\" and a control byte")
            << QByteArray("<r><x/") + '\0' + QByteArray("/\x01/ y><b/></x></r>");
        QTest::newRow("only blanks") << QByteArray(" \r\n\t ");
        QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\" ?>");
        QTest::newRow("token after closing the tree") << QByteArray("<a/></a><b/>");
        QTest::newRow("unterminated CDATA") << QByteArray("<a><![CDATA[abc</a>");
        QTest::newRow("too deep") << QByteArray("<a>").repeated(TXMLTree::MaxDepth + 1);
    }

    void parseErrors()
    {
        QFETCH(QByteArray, input);
        TXMLTree tree;
        QVERIFY_THROWS_EXCEPTION(EXMLParseError, LoadXMLText(input, &tree));
    }

    void tokensWithoutAName()
    {
        // Tokens given to the parser directly: an element needs a name.
        TXMLTree tree;
        tree.Lines = {"OT: x=\"1\""};
        QVERIFY_THROWS_EXCEPTION(EXMLParseError, tree.ParseXML());
        tree.Lines = {"ET: /"};
        tree.ParseXML();
        QCOMPARE(tree.Text(), QByteArray("< />\r\n"));
    }

    void deepButAllowedNesting()
    {
        const QByteArray input = QByteArray("<a>").repeated(TXMLTree::MaxDepth);
        TXMLTree tree;
        LoadXMLText(input, &tree);
        QCOMPARE(tree.NodeCount(), TXMLTree::MaxDepth + 1);
    }

    void savesTheExampleByteForByte()
    {
        TXMLTree tree;
        TXMLNode* a = tree.AddNode("a", QByteArray("t"));
        a->AddAttribute("x", QByteArray("1"));
        a->AddNode("b");
        const QString name = dir.filePath(QStringLiteral("example.xml"));
        tree.SaveToFile(name);
        QCOMPARE(ReadFile(name), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                                            "<a x=\"1\">\r\n  t\r\n  <b />\r\n</a>\r\n"));
        TXMLTree back;
        QVERIFY(LoadXMLFile(name, &back));
        QCOMPARE(back.Text(), tree.Text());

        // An empty tree writes only the declaration; that file does not parse.
        const QString empty = dir.filePath(QStringLiteral("empty.xml"));
        TXMLTree().SaveToFile(empty);
        QCOMPARE(ReadFile(empty), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"));
        QVERIFY_THROWS_EXCEPTION(EXMLParseError, LoadXMLFile(empty, &back));

        QVERIFY_THROWS_EXCEPTION(EFileError, tree.SaveToFile(dir.filePath("no/such/dir.xml")));
    }

    void filesWithAndWithoutByteOrderMark_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("value");
        const QString text = QStringLiteral("<a v=\"Щука €\"/>");
        const QByteArray cp1251("\xd9\xf3\xea\xe0 \x88");
        QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + text.toUtf8() << cp1251;
        QByteArray le("\xFF\xFE"), be("\xFE\xFF");
        for (QChar c : text) {
            le.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        }
        QTest::newRow("UTF-16 LE mark") << le << cp1251;
        QTest::newRow("UTF-16 BE mark") << be << cp1251;
        QTest::newRow("no mark: bytes as they are")
            << text.toUtf8() << QStringLiteral("Щука €").toUtf8();
        QTest::newRow("not in the code page")
            << "\xEF\xBB\xBF" + QStringLiteral("<a v=\"漢\"/>").toUtf8() << QByteArray("?");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        QTest::newRow("only a mark") << QByteArray("\xEF\xBB\xBF") << QByteArray();
    }

    void filesWithAndWithoutByteOrderMark()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, value);
        const QString name = dir.filePath(QStringLiteral("bom.xml"));
        WriteFile(name, file);
        TXMLTree tree;
        tree.AddNode("old");
        QVERIFY(LoadXMLFile(name, &tree));
        if (value.isEmpty() && !file.contains('<')) {
            QVERIFY(tree.Nodes().isEmpty()); // empty content only clears the tree
        } else {
            QCOMPARE(tree.Nodes().size(), 1);
            QCOMPARE(tree.Nodes().first()->AttrValue("v").ToText8(), value);
        }
    }

    void missingFile()
    {
        TXMLTree tree;
        QVERIFY(!LoadXMLFile(dir.filePath(QStringLiteral("missing.xml")), &tree));
    }

    void names()
    {
        TXMLNode n("a/", nullptr);
        QCOMPARE(n.Name(), QByteArray("a"));
        QCOMPARE(n.StoredName(), QByteArray("a/"));
        n.SetName(" b/");
        QCOMPARE(n.StoredName(), QByteArray("b"));

        TXMLTree tree;
        LoadXMLText("<r><a><x id=\"1\"/></a><x id=\"2\"/><X id=\"3\"/></r>", &tree);
        QCOMPARE(tree.findNamedNode("x")->AttrValue("id").ToText8(), QByteArray("1"));
        QCOMPARE(tree.findNamedNode("X")->AttrValue("id").ToText8(), QByteArray("3"));
        QVERIFY(!tree.findNamedNode("y"));
        QVERIFY(!tree.findNamedNode("root")); // the node itself is not searched
        QCOMPARE(tree.NodeCount(), 6);
    }

    void attributesByName()
    {
        TXMLTree tree;
        TXMLNode* a = tree.AddNode("a");
        a->AddAttribute("Name", QByteArray("1"));
        a->AddAttribute("\xc8\xec\xff", QByteArray("2")); // "Имя"
        a->AddAttribute("name", QByteArray("dup"));
        QCOMPARE(a->AttrValue("NAME").ToText8(), QByteArray("1"));
        QCOMPARE(a->AttrValue("\xe8\xcc\xdf").ToText8(), QByteArray("2")); // "иМЯ"
        QVERIFY(a->AttrValue("missing").IsNull());
        QVERIFY(!a->FindAttrItem(""));

        int changes = 0;
        a->FindAttrItem("Name")->OnChange = [&](TXMLAttribute*) { ++changes; };
        a->SetModify(false);
        a->SetAttrValue("name", QByteArray("1")); // same value: nothing
        QCOMPARE(changes, 0);
        QVERIFY(!a->Modify());
        a->SetAttrValue("name", 5);
        QCOMPARE(changes, 1);
        QVERIFY(a->Modify());
        a->SetAttrValue("new", QByteArray("x"));
        QCOMPARE(a->Attributes().size(), 4);
        QCOMPARE(a->Attributes().last()->Name(), QByteArray("new"));
    }

    void notificationsTravelUp()
    {
        QList<TXMLNode*> inserted, removed, changed; // outlive the tree's own notices
        TXMLTree tree;
        tree.OnInsert = [&](TXMLNode* n) { inserted.append(n); };
        tree.OnRemove = [&](TXMLNode* n) { removed.append(n); };
        tree.OnChange = [&](TXMLNode* n) { changed.append(n); };
        TXMLNode* a = tree.AddNode("a");
        TXMLNode* b = a->AddNodeEx("b x=\"1\"");
        QCOMPARE(inserted, QList<TXMLNode*>({a, b}));
        QCOMPARE(changed, QList<TXMLNode*>({&tree, a})); // the node whose children changed
        QCOMPARE(b->AttrValue("x").ToText8(), QByteArray("1"));
        changed.clear();
        delete b;
        QCOMPARE(removed, QList<TXMLNode*>({b}));
        QCOMPARE(changed, QList<TXMLNode*>({a}));
        QVERIFY(a->Nodes().isEmpty());
    }

    void modifyAndIds()
    {
        TXMLTree tree;
        TXMLNode* a = tree.AddNode("a");
        TXMLNode* b = a->AddNode("b");
        QCOMPARE(tree.Id(), 1.0);
        QCOMPARE(a->Id(), 2.0);
        QCOMPARE(b->Id(), 3.0);
        QCOMPARE(b->IdParent(), 2.0);
        QCOMPARE(tree.IdParent(), 1.0);
        QCOMPARE(b->NodeTree(), &tree);
        QVERIFY(tree.Modify());
        tree.SetModify(false);
        QVERIFY(!a->Modify());
        b->SetModify(true);
        QVERIFY(tree.Modify()); // a descendant's flag counts
        tree.ClearNodes();
        QCOMPARE(tree.AddNode("c")->Id(), 1.0); // the counter starts again
    }

    void namedCount()
    {
        TXMLNode n("x=\"1\" y=\"2\" z=3", nullptr);
        QCOMPARE(n.NamedCount(), 3);
        QCOMPARE(n.NameList(), QByteArrayList({"x=1", "y=2", "z=3"}));
        TXMLNode none("plain", nullptr);
        QCOMPARE(none.NamedCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestXMLTree)
#include "tst_xmltree.moc"
