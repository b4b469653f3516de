// Device text lines: building from a report and decoding back to a reading.
#include "core/devline.h"
#include "core/zazolist.h"

#include <QTest>

using namespace kelvor;

class TestDevLine : public QObject {
    Q_OBJECT

private:
    static QByteArray Line(const QByteArray& text, std::uint8_t reportId = 0)
    {
        return BuildDeviceLine("RERUDERA", reportId,
                               reinterpret_cast<const std::uint8_t*>(text.constData()),
                               static_cast<int>(text.size()));
    }

private slots:
    void buildsTheLineOfTheWorkedExample()
    {
        QByteArray data("W:11AD0 X:2EE0 Y:14C08 ");
        data.append('\0');
        QCOMPARE(Line(data), QByteArray("RERUDERA -> Size [24] R 00  57 3A 31 31 41 44 30 20 58 "
                                        "3A 32 45 45 30 20 59 3A 31 34 43 30 38 20 00 "));
        QCOMPARE(Line("W:1"), QByteArray("RERUDERA -> Size [3] R 00  57 3A 31 "));
        // Size 0: the line ends with the report-ID group and two blanks.
        QCOMPARE(BuildDeviceLine("RERUDERA", 0xAB, nullptr, 0),
                 QByteArray("RERUDERA -> Size [0] R AB  "));
    }

    void productTextFallsBackToIdentifiers()
    {
        QCOMPARE(DeviceProductText(QString(), 0x4d8, 0x3f), QByteArray("Device VID=04D8 PID=003F"));
        QCOMPARE(DeviceProductText(QStringLiteral("Платформа RERUDERA"), 1, 2),
                 QByteArray("\xcf\xeb\xe0\xf2\xf4\xee\xf0\xec\xe0 RERUDERA"));
        QVERIFY(IsPlatformProductText("my rerudera v2"));
        QVERIFY(!IsPlatformProductText("Device VID=04D8 PID=003F"));
    }

    void decodesTheWorkedExample()
    {
        QByteArray data("W:11AD0 X:2EE0 Y:14C08 ");
        data.append('\0');
        const QByteArray line = Line(data);
        QCOMPARE(HexLineToText(line), QByteArray("W:11AD0 X:2EE0 Y:14C08 "));
        qint32 w = -7, x = -7, y = -7;
        QString summary;
        ParseZazoValues(HexLineToText(line), w, x, y, summary);
        QCOMPARE(w, 72400);
        QCOMPARE(x, 12000);
        QCOMPARE(y, 85000);
        QCOMPARE(summary, QStringLiteral("W: 72кг X: 12мм Y: 85мм "));
        // Without the final blank the last digit is lost.
        ParseZazoValues("W:11AD0 X:2EE0 Y:14C08", w, x, y, summary);
        QCOMPARE(y, 0x14C0);
    }

    void parsesFields_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<qint32>("w");
        QTest::addColumn<qint32>("x");
        QTest::addColumn<qint32>("y");
        QTest::newRow("plain") << QByteArray("W:1 X:2 Y:3 ") << true << 1 << 2 << 3;
        QTest::newRow("only X and Y") << QByteArray("X:10 Y:20 ") << true << 0 << 16 << 32;
        QTest::newRow("only W and Y") << QByteArray("W:10 Y:20 ") << true << 16 << 0 << 32;
        QTest::newRow("no Y") << QByteArray("W:10 X:20 ") << false << 0 << 0 << 0;
        QTest::newRow("only Y") << QByteArray("Y:20 ") << false << 0 << 0 << 0;
        QTest::newRow("empty Y field") << QByteArray("W:1 X:2 Y: ") << false << 0 << 0 << 0;
        QTest::newRow("other letter keeps the field")
            << QByteArray("W:1 T:2 X:3 Y:4 ") << true << 0x12 << 3 << 4;
        QTest::newRow("lower-case digit skipped")
            << QByteArray("W:1a X:2 Y:3 ") << true << 1 << 2 << 3;
        QTest::newRow("eight F digits are -1")
            << QByteArray("W:FFFFFFFF X:0 Y:0 ") << true << -1 << 0 << 0;
        QTest::newRow("nine digits keep eight")
            << QByteArray("W:123456789 X:0 Y:0 ") << true << 0x12345678 << 0 << 0;
        QTest::newRow("leading zeros do not count")
            << QByteArray("W:000012345678 X:0 Y:0 ") << true << 0x12345678 << 0 << 0;
        QTest::newRow("four F digits are positive")
            << QByteArray("W:FFFF X:1 Y:1 ") << true << 65535 << 1 << 1;
        QTest::newRow("order is free") << QByteArray("Y:5 X:6 W:7 ") << true << 7 << 6 << 5;
        QTest::newRow("second marker continues")
            << QByteArray("W:1 Y:2 W:3 X:4 ") << true << 0x13 << 4 << 2;
        QTest::newRow("signs and blanks skipped")
            << QByteArray("W:-1 2 X:+3 Y:4 ") << true << 0x12 << 3 << 4;
        QTest::newRow("text before the first marker")
            << QByteArray("12AB W:1 X:2 Y:3 ") << true << 1 << 2 << 3;
        QTest::newRow("last character never taken")
            << QByteArray("W:1 X:2 Y:37") << true << 1 << 2 << 3;
        QTest::newRow("marker at the very end") << QByteArray("W:1 X:2 Y:") << false << 0 << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0;
    }

    void parsesFields()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, complete);
        QFETCH(qint32, w);
        QFETCH(qint32, x);
        QFETCH(qint32, y);
        qint32 gw = 0, gx = 0, gy = 0;
        QString summary;
        ParseZazoValues(text, gw, gx, gy, summary);
        QCOMPARE(!summary.isEmpty(), complete);
        // The fast path used for every report decides the same way.
        qint32 fw = 0, fx = 0, fy = 0;
        QCOMPARE(ParseZazoReading(text.constData(), text.size(), fw, fx, fy), complete);
        if (!complete)
            return;
        QCOMPARE(gw, w);
        QCOMPARE(gx, x);
        QCOMPARE(gy, y);
        QCOMPARE(fw, w);
        QCOMPARE(fx, x);
        QCOMPARE(fy, y);
    }

    void summaryRoundsHalfAwayFromZero()
    {
        qint32 w, x, y;
        QString summary;
        // 2500 g -> 3 kg, 0x5DC = 1500 -> 2 mm, Y = 0x1F4 = 500 -> 1 mm
        ParseZazoValues("W:9C4 X:5DC Y:1F4 ", w, x, y, summary);
        QCOMPARE(summary, QStringLiteral("W: 3кг X: 2мм Y: 1мм "));
        ParseZazoValues("W:1 X:FFFFFE0C Y:0 ", w, x, y, summary); // X = -500
        QCOMPARE(summary, QStringLiteral("W: 0кг X: -1мм Y: 0мм "));
    }

    void hexLineToText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("report id W is a character")
            << QByteArray("RERUDERA -> Size [10] R 57  3A 31 20 58 3A 32 20 59 3A 33 20 ")
            << QByteArray("W:1 X:2 Y:3 ");
        QTest::newRow("no marker") << QByteArray("RERUDERA 57 3A 31 ") << QByteArray();
        QTest::newRow("size 0") << QByteArray("RERUDERA -> Size [0] R 00  ") << QByteArray();
        QTest::newRow("size 0, printable id")
            << QByteArray("RERUDERA -> Size [0] R 41  ") << QByteArray("A");
        QTest::newRow("only the first two characters of a group")
            << QByteArray("X -> Size [2] R 00  5734 3A99 ") << QByteArray("W:");
        QTest::newRow("malformed groups vanish")
            << QByteArray("X -> Size [3] R 00  ZZ 4G 20 ") << QByteArray(" ");
        QTest::newRow("lower-case hex") << QByteArray("X -> Size [1] R 00  7a ") << QByteArray("z");
        QTest::newRow("no trailing blank")
            << QByteArray("X -> Size [2] R 00  41 42") << QByteArray("AB");
        QTest::newRow("marker inside the product text")
            << QByteArray("AB] R 41 -> Size [1] R 00  42 ") << QByteArray("AB");
    }

    void hexLineToText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, text);
        QCOMPARE(HexLineToText(line), text);
    }

    void seanceTakesCompleteReadingsOnly()
    {
        TZazoList z;
        QCOMPARE(z.Add(Line("X:10 Y:20 "), false), -1); // zero weight
        QCOMPARE(z.Add(Line("W:10 X:20 "), false), -1); // no Y
        QCOMPARE(z.Count(), 0);
        QCOMPARE(z.CurrData().FW, 0);
        QCOMPARE(z.Add(Line("W:11AD0 X:2EE0 Y:14C08 "), true), -1); // live only
        QCOMPARE(z.Count(), 0);
        QCOMPARE(z.CurrData().FW, 72400);
        QCOMPARE(z.Add(Line("W:11AD0 X:2EE0 Y:14C08 "), false), 0);
        QCOMPARE(z.Items(0)->FY, 85000);
    }
};

QTEST_GUILESS_MAIN(TestDevLine)
#include "tst_devline.moc"
