// The simulated platform: its configuration text, the synthetic sway, replay
// of recordings, pacing, unplugging, and the choice of backend.
#include "core/devline.h"
#include "device/platform/linux/linuxbackend.h"
#include "device/platform/simulated/simbackend.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

using namespace kelvor;

namespace {
// Decodes a report the way the device panel and the seance do.
bool Decode(const TSimReport& r, qint32& w, qint32& x, qint32& y)
{
    const QByteArray line =
        BuildDeviceLine("RERUDERA", r.ReportId, reinterpret_cast<const quint8*>(r.Data.constData()),
                        int(r.Data.size()));
    return DecodeDeviceLine(line, w, x, y);
}

QByteArray Line(quint8 id, const QByteArray& data)
{
    return BuildDeviceLine("RERUDERA", id, reinterpret_cast<const quint8*>(data.constData()),
                           int(data.size()));
}

struct TEnvGuard {
    QByteArray old = qgetenv("KELVOR_SIMULATED_PLATFORM");
    bool had = qEnvironmentVariableIsSet("KELVOR_SIMULATED_PLATFORM");
    ~TEnvGuard()
    {
        if (had)
            qputenv("KELVOR_SIMULATED_PLATFORM", old);
        else
            qunsetenv("KELVOR_SIMULATED_PLATFORM");
    }
};
} // namespace

class TestSimPlatform : public QObject {
    Q_OBJECT

private slots:
    void parsesTheConfiguration_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("replug");
        QTest::newRow("synthetic") << "synthetic" << true << true << "" << 100.0 << true << 0;
        QTest::newRow("options") << " Synthetic , rate=1000, seed=7,replug=30,errors=5" << true
                                 << true << "" << 1000.0 << true << 30;
        QTest::newRow("file") << "/data/rec.txt,rate=50,loop=0" << true << false << "/data/rec.txt"
                              << 50.0 << false << 0;
        QTest::newRow("as fast as read")
            << "synthetic,rate=0" << true << true << "" << 0.0 << true << 0;
        QTest::newRow("empty") << "" << false << true << "" << 0.0 << true << 0;
        QTest::newRow("negative rate")
            << "synthetic,rate=-1" << false << true << "" << 0.0 << true << 0;
        QTest::newRow("rate not a number")
            << "synthetic,rate=fast" << false << true << "" << 0.0 << true << 0;
        QTest::newRow("rate without value")
            << "synthetic,rate" << false << true << "" << 0.0 << true << 0;
        QTest::newRow("unknown option")
            << "synthetic,speed=3" << false << true << "" << 0.0 << true << 0;
        QTest::newRow("loop 2") << "synthetic,loop=2" << false << true << "" << 0.0 << true << 0;
        QTest::newRow("replug 0") << "synthetic,replug=0" << false << true << "" << 0.0 << true
                                  << 0;
    }
    void parsesTheConfiguration()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        TSimulatedPlatformConfig c;
        QString error;
        QCOMPARE(ParseSimulatedPlatformConfig(text, c, error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QTEST(c.Synthetic, "synthetic");
        QTEST(c.FileName, "file");
        QTEST(c.Rate, "rate");
        QTEST(c.Loop, "loop");
        QTEST(c.ReplugSeconds, "replug");
    }

    void syntheticSwayLooksLikeAPersonStandingQuietly()
    {
        TSyntheticSway a(1, 100), b(1, 100), c(2, 100);
        QVERIFY(a.CentreW() >= 70000 && a.CentreW() <= 90000);
        qint32 minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
        bool differs = false;
        for (int i = 0; i < 6000; ++i) { // one minute at 100 Hz
            const TSimReport ra = *a.Next();
            const TSimReport rb = *b.Next();
            QCOMPARE(ra.Data, rb.Data); // the same seed, the same walk
            differs = differs || c.Next()->Data != ra.Data;
            qint32 w = 0, x = 0, y = 0;
            QVERIFY2(Decode(ra, w, x, y), ra.Data.constData());
            QVERIFY(w >= 69000 && w <= 91000);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        QVERIFY(differs);
        // Sways of a few millimetres to a few centimetres, around the middle
        // of the feet (Y negative: behind the centre of the field).
        QVERIFY2(maxX - minX > 2000 && maxX - minX < 60000,
                 qPrintable(QString::number(maxX - minX)));
        QVERIFY2(maxY - minY > 2000 && maxY - minY < 80000,
                 qPrintable(QString::number(maxY - minY)));
        QVERIFY(minX > -60000 && maxX < 60000);
        QVERIFY(minY > -120000 && maxY < 20000);
    }

    void negativeValuesAreTwosComplement()
    {
        QCOMPARE(ZazoReportText(72400, -1, -4096), QByteArray("W:11AD0 X:FFFFFFFF Y:FFFFF000 "));
        qint32 w, x, y;
        QVERIFY(Decode({0, ZazoReportText(72400, -1, -4096)}, w, x, y));
        QCOMPARE(x, -1);
        QCOMPARE(y, -4096);
    }

    void replaysARecording()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rec.txt"));
        QByteArray padded("W:11AD0 X:2EE0 Y:14C08 ");
        padded.append('\0');
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(Line(0, padded) + "\r\n");
        f.write("READ ERROR: Input/output error\r\n");
        f.write(Line(0x57, ":1 X:2 Y:3 ") + "\n");
        f.write(Line(0, QByteArray()) + "\n");
        f.close();

        QString error;
        const auto reports = LoadRecording(file, error);
        QVERIFY2(reports, qPrintable(error));
        QCOMPARE(reports->size(), 3);
        QCOMPARE(reports->at(0).ReportId, quint8(0));
        QCOMPARE(reports->at(0).Data, padded);
        QCOMPARE(reports->at(1).ReportId, quint8(0x57));
        QCOMPARE(reports->at(1).Data, QByteArray(":1 X:2 Y:3 "));
        QCOMPARE(reports->at(2).Data, QByteArray());

        TRecordingReplay once(*reports, false);
        for (int i = 0; i < 3; ++i)
            QVERIFY(once.Next());
        QVERIFY(!once.Next());
        TRecordingReplay looped(*reports, true);
        for (int i = 0; i < 3; ++i)
            looped.Next();
        QCOMPARE(looped.Next()->Data, padded);

        // Through the backend: the reader hands over the recorded bytes.
        TSimulatedPlatformConfig c;
        QVERIFY(ParseSimulatedPlatformConfig(file + QStringLiteral(",rate=0,loop=0"), c, error));
        auto backend = TSimulatedHidBackend::FromConfig(c, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<THidDeviceInfo> list = backend->Enumerate();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).InputReportLength, quint16(padded.size() + 1));
        quint32 code = 0;
        auto reader = backend->OpenReader(list.at(0), code);
        QVERIFY(reader);
        quint8 buf[64];
        QCOMPARE(reader->Read(buf, sizeof buf, 100, code), int(padded.size() + 1));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buf + 1), padded.size()), padded);
        QCOMPARE(reader->Read(buf, sizeof buf, 100, code), int(padded.size() + 1));
        QCOMPARE(buf[0], quint8(0x57));
        QCOMPARE(buf[12], quint8(0)); // padded to the report length
        reader->Read(buf, sizeof buf, 100, code);
        QCOMPARE(reader->Read(buf, sizeof buf, 50, code), 0); // ran out, no loop
    }

    void badRecordingsAreReported_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no device line") << QByteArray("hello\nW:1 X:2 Y:3\n");
        QTest::newRow("empty") << QByteArray();
    }
    void badRecordingsAreReported()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bad.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QString error;
        QVERIFY(!LoadRecording(file, error));
        QVERIFY(error.contains(file));
        error.clear();
        QVERIFY(!LoadRecording(dir.filePath(QStringLiteral("missing.txt")), error));
        QVERIFY(error.contains(QStringLiteral("missing.txt")));

        TSimulatedPlatformConfig c;
        c.Synthetic = false;
        c.FileName = file;
        error.clear();
        auto backend = TSimulatedHidBackend::FromConfig(c, error);
        QVERIFY(!error.isEmpty());
        QVERIFY(backend->Enumerate().isEmpty());
    }

    // Reports never come earlier than the rate allows (an upper bound would
    // depend on the machine's load).
    void pacesReportsAtTheRate()
    {
        TSimulatedHidBackend backend;
        TSimulatedDeviceSpec conf;
        conf.Rate = 50;
        conf.Source = std::make_shared<TSyntheticSway>(3, 50);
        backend.AddDevice(conf);
        quint32 code = 0;
        auto reader = backend.OpenReader(backend.Enumerate().at(0), code);
        QVERIFY(reader);
        quint8 buf[64];
        QElapsedTimer t;
        int got = 0;
        while (got < 11) {
            const int n = reader->Read(buf, sizeof buf, 100, code);
            QVERIFY(n >= 0);
            if (n > 0 && got++ == 0)
                t.start();
        }
        QVERIFY2(t.elapsed() >= 190, qPrintable(QString::number(t.elapsed())));
    }

    void unpluggingFailsReadsAndPluggingGivesANewConnection()
    {
        TSimulatedHidBackend backend;
        TSimulatedDeviceSpec conf;
        conf.Source = std::make_shared<TSyntheticSway>(3, 100);
        const int id = backend.AddDevice(conf);
        const THidDeviceInfo first = backend.Enumerate().at(0);
        quint32 code = 0;
        auto reader = backend.OpenReader(first, code);
        QVERIFY(reader);
        quint8 buf[64];
        backend.Unplug(id);
        QVERIFY(!backend.IsPlugged(id));
        QCOMPARE(reader->Read(buf, sizeof buf, 100, code), -1);
        QCOMPARE(code, quint32(ENODEV));
        QVERIFY(backend.Enumerate().isEmpty());
        QVERIFY(!backend.OpenReader(first, code));
        QCOMPARE(code, quint32(ENOENT));

        backend.Plug(id);
        const THidDeviceInfo second = backend.Enumerate().at(0);
        QCOMPARE(second.Path, first.Path);
        QVERIFY(second.Instance != first.Instance);
        QCOMPARE(reader->Read(buf, sizeof buf, 100, code), -1); // old connection stays dead
        QVERIFY(!backend.OpenReader(first, code));
        QVERIFY(backend.OpenReader(second, code));

        conf.ReadWriteAccess = false;
        backend.AddDevice(conf);
        QVERIFY(!backend.CanOpenReadWrite(backend.Enumerate().at(1)));
        QVERIFY(!backend.OpenReader(backend.Enumerate().at(1), code));
        QCOMPARE(code, quint32(EACCES));
    }

    void environmentChoosesTheBackend()
    {
        TEnvGuard guard;
        qunsetenv("KELVOR_SIMULATED_PLATFORM");
        QVERIFY(dynamic_cast<TLinuxHidBackend*>(CreateDefaultHidBackend().get()));

        qputenv("KELVOR_SIMULATED_PLATFORM", "synthetic,rate=200");
        auto b = CreateDefaultHidBackend();
        QVERIFY(dynamic_cast<TSimulatedHidBackend*>(b.get()));
        const QList<THidDeviceInfo> list = b->Enumerate();
        QCOMPARE(list.size(), 1);
        QVERIFY(IsPlatformProductText(DeviceProductText(list.at(0).ProductName, 0, 0)));

        // A mistake leaves the program without a platform, never with the
        // real devices unexpectedly.
        qputenv("KELVOR_SIMULATED_PLATFORM", "synthetic,rate=x");
        b = CreateDefaultHidBackend();
        QVERIFY(dynamic_cast<TSimulatedHidBackend*>(b.get()));
        QVERIFY(b->Enumerate().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimPlatform)
#include "tst_simplatform.moc"
