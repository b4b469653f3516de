// hidraw report normalisation: the report-ID byte is present only for devices
// that number their reports; the layer always puts one in front.
#include "core/devline.h"
#include "device/platform/linux/hidrawreport.h"

#include <QTest>

using namespace kelvor;

namespace {
// A vendor-defined device with one 64-byte input and output report, without
// report IDs (the way a text-sending platform is usually described).
const QByteArray kVendorNoIds = QByteArray::fromHex("0600FF0901A101"
                                                    "0902150026FF00750895408102"
                                                    "090395409102C0");
// The same with Report ID 1.
const QByteArray kVendorWithId = QByteArray::fromHex("0600FF0901A101"
                                                     "8501"
                                                     "0902150026FF00750895408102"
                                                     "090395409102C0");

QByteArray PlatformText()
{
    QByteArray t("W:11AD0 X:2EE0 Y:14C08 ");
    return t;
}
} // namespace

class TestHidrawReport : public QObject {
    Q_OBJECT

private slots:
    void detectsReportIds_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<bool>("ids");
        QTest::newRow("vendor, no IDs") << kVendorNoIds << false;
        QTest::newRow("vendor, ID 1") << kVendorWithId << true;
        // Mouse of a combined receiver: report ID 2 inside nested collections.
        QTest::newRow("mouse, ID 2") << QByteArray::fromHex("05010902A101"
                                                            "8502"
                                                            "0901A100050919012910C0C0")
                                     << true;
        // 0x85 inside the data of other items is no Report ID item.
        QTest::newRow("0x85 in a 4-byte value") << QByteArray::fromHex("0600FF0901A101"
                                                                       "2785010000"
                                                                       "750895408102C0")
                                                << false;
        QTest::newRow("0x85 in a long item")
            << (QByteArray::fromHex("FE0310850100") + kVendorNoIds) << false;
        QTest::newRow("truncated Report ID item") << (kVendorNoIds + char(0x85)) << false;
        QTest::newRow("truncated long item") << QByteArray::fromHex("FE") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void detectsReportIds()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(bool, ids);
        QCOMPARE(HidDescriptorUsesReportIds(descriptor), ids);
    }

    // Raw reads as hidraw delivers them, through normalisation, the device
    // line and the decoder.
    void normalisesCapturedReports_data()
    {
        QTest::addColumn<bool>("ids");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("reportId");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");

        QByteArray padded = PlatformText();
        padded.append(QByteArray(64 - padded.size(), '\0'));
        QTest::newRow("no IDs, 64 bytes") << false << padded << 0 << 64 << 72400 << 12000 << 85000;
        QTest::newRow("no IDs, text only") << false << PlatformText() << 0
                                           << int(PlatformText().size()) << 72400 << 12000 << 85000;
        QByteArray withId = char(1) + PlatformText() + QByteArray(8, '\0');
        QTest::newRow("ID 1") << true << withId << 1 << int(withId.size() - 1) << 72400 << 12000
                              << 85000;
        // A report ID of 32 or more is the first character of the text.
        QTest::newRow("ID 'W'") << true << QByteArray("W:1 X:2 Y:3 ") << 0x57 << 11 << 1 << 2 << 3;
    }
    void normalisesCapturedReports()
    {
        QFETCH(bool, ids);
        QFETCH(QByteArray, raw);
        QFETCH(int, reportId);
        QFETCH(int, size);
        quint8 out[4097];
        const int n = NormalizeHidrawReport(ids, reinterpret_cast<const quint8*>(raw.constData()),
                                            int(raw.size()), out, int(sizeof out));
        QCOMPARE(n - 1, size);
        QCOMPARE(int(out[0]), reportId);
        const QByteArray line = BuildDeviceLine("RERUDERA", out[0], out + 1, n - 1);
        qint32 w = 0, x = 0, y = 0;
        QVERIFY(DecodeDeviceLine(line, w, x, y));
        QTEST(int(w), "w");
        QTEST(int(x), "x");
        QTEST(int(y), "y");
    }

    void truncatesAndRejectsEmptyReads()
    {
        const QByteArray raw("ABCDEFGH");
        const auto* r = reinterpret_cast<const quint8*>(raw.constData());
        quint8 out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        QCOMPARE(NormalizeHidrawReport(false, r, 8, out, 5), 5);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 5), QByteArray("\0ABCD", 5));
        QCOMPARE(NormalizeHidrawReport(true, r, 8, out, 5), 5);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 5), QByteArray("ABCDE"));
        QCOMPARE(NormalizeHidrawReport(false, r, 0, out, 5), 0);
        QCOMPARE(NormalizeHidrawReport(true, r, -1, out, 5), 0);
        QCOMPARE(NormalizeHidrawReport(false, r, 8, out, 0), 0);
    }
};

QTEST_GUILESS_MAIN(TestHidrawReport)
#include "tst_hidrawreport.moc"
