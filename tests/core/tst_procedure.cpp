// Procedure files: the layout byte for byte, the reading rules and their
// errors, crash-safe saving and the proposed file name.
#include "base/clock.h"
#include "base/errors.h"
#include "core/procedure.h"
#include "core/settings.h"
#include "core/zazolist.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace kelvor;

namespace {

// Bytes of a procedure file, put together by hand.
struct TBytes {
    QByteArray b;
    TBytes& raw(std::initializer_list<int> bytes)
    {
        for (int v : bytes)
            b.append(static_cast<char>(v));
        return *this;
    }
    TBytes& name(const char* s)
    {
        b.append(char(6)).append(char(std::strlen(s))).append(s);
        return *this;
    }
    TBytes& date(double d)
    {
        char buf[8];
        std::memcpy(buf, &d, 8); // little-endian machine
        b.append(char(17)).append(buf, 8);
        return *this;
    }
};

// 40000.5 as an 80-bit extended: significand 0x9C40800000000000, exponent 0x400E.
const std::initializer_list<int> kExt40000_5 = {5, 0, 0, 0, 0, 0, 0x80, 0x40, 0x9C, 0x0E, 0x40};

QByteArray HandMadeFile()
{
    TBytes f;
    f.name("Version").raw({2, 1});
    f.name("ProcDate").raw(kExt40000_5);
    f.name("Birthday").date(30000.0);
    f.name("DoctorFIO");
    const QByteArray doctor = QStringLiteral("Иванов И.И.").toUtf8();
    f.raw({20, int(doctor.size()), 0, 0, 0});
    f.b.append(doctor);
    f.name("PacientFIO").raw({6, 4}).b.append("Test");
    f.name("FootLength").raw({3, 0x0E, 0x01});
    f.name("ZazoListCount").raw({2, 1});
    f.date(40000.5);
    f.name("StartTime").date(40000.5);
    f.name("OpenEyes").raw({8});
    f.name("StandFeet").raw({2, 1});
    f.name("TimeInterval").raw({2, 60});
    f.name("CurrInterval").raw({2, 59});
    f.name("Enabled").raw({9});
    f.name("FDataCount").raw({2, 2});
    // W 70000, X 5, Y 1000, T, D 0, S 0
    f.raw({4, 0x70, 0x11, 0x01, 0x00, 2, 5, 3, 0xE8, 0x03}).raw(kExt40000_5).raw({2, 0, 2, 0});
    // W 70000, X -5, Y 0, T, D 10, S 10
    f.raw({4, 0x70, 0x11, 0x01, 0x00, 2, 0xFB, 2, 0}).raw(kExt40000_5).raw({2, 10, 2, 10});
    return f.b;
}

void Load(TZazoProcedure& proc, const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    proc.LoadFromStream(&buf);
}

QString ReadError(TZazoProcedure& proc, const QByteArray& bytes)
{
    try {
        Load(proc, bytes);
    } catch (const EKelvorError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestProcedure : public QObject {
    Q_OBJECT

private slots:
    void init() { ResetMeasurementSettings(); }

    void readsAFileMadeByHand()
    {
        TZazoProcedure proc;
        Load(proc, HandMadeFile());
        QCOMPARE(proc.Version(), 1);
        QCOMPARE(proc.ProcDate(), 40000.5);
        QCOMPARE(proc.Birthday(), 30000.0);
        QCOMPARE(proc.DoctorFIO(), QStringLiteral("Иванов И.И."));
        QCOMPARE(proc.PacientFIO(), QStringLiteral("Test"));
        QCOMPARE(proc.FootLength(), 270);
        QCOMPARE(proc.Count(), 1);
        const TZazoList* z = proc.Items(0);
        QCOMPARE(z->StartTime(), 40000.5);
        QVERIFY(!z->OpenEyes());
        QCOMPARE(z->StandFeet(), sftEuro);
        QCOMPARE(z->TimeInterval(), 60);
        QCOMPARE(z->CurrInterval(), 59);
        QVERIFY(z->Enabled());
        QCOMPARE(z->FootLength(), 270);
        QCOMPARE(z->Count(), 2);
        QCOMPARE(z->Items(0)->FW, 70000);
        QCOMPARE(z->Items(0)->FY, 1000);
        QCOMPARE(z->Items(1)->FX, -5);
        QCOMPARE(z->Items(1)->FRX, -5);
        QCOMPARE(z->Items(1)->FT, 40000.5);
        QCOMPARE(z->Items(1)->FD, 10);
        QCOMPARE(z->Items(1)->FS, 10);
    }

    void writesTheSameBytes()
    {
        TZazoProcedure proc;
        Load(proc, HandMadeFile());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(proc.SaveToStream(&out));
        QCOMPARE(out.data().toHex(' '), HandMadeFile().toHex(' '));
        QVERIFY(out.data().startsWith(QByteArray("\x06\x07Version\x02\x01\x06\x08ProcDate\x05")));
    }

    void roundTripThroughAFile()
    {
        TManualClock clock(45123.4567);
        TClockGuard guard(&clock);
        QTemporaryDir dir;
        TZazoProcedure proc;
        proc.SetProcDate(45123.456789123);
        proc.SetBirthday(30000);
        proc.SetDoctorFIO(QStringLiteral("Петров"));
        proc.SetPacientFIO(QStringLiteral("Сидоров С.С."));
        proc.SetFootLength(255);
        proc.SetCalcCoord(true);
        for (int s = 0; s < 3; ++s) {
            TZazoList* z = proc.Add(45123.5 + s, s % 2 == 0, s == 1 ? sftEuro : sftUSA, 30 + s);
            z->SetCurrInterval(s * 7);
            z->SetEnabled(s != 2);
            for (int i = 0; i < (s == 2 ? 0 : 500); ++i) {
                z->Add(60000 + i, (i * 37) % 90000 - 45000, (i * 53) % 200000 - 150000, false);
                clock.AdvanceMs(10 + i % 3);
            }
        }
        const QString path = dir.filePath(QStringLiteral("p.std"));
        QVERIFY(proc.SaveToFile(path));

        TZazoProcedure back;
        QVERIFY(back.LoadFromFile(path));
        QCOMPARE(back.ProcDate(), proc.ProcDate());
        QCOMPARE(back.Birthday(), proc.Birthday());
        QCOMPARE(back.DoctorFIO(), proc.DoctorFIO());
        QCOMPARE(back.PacientFIO(), proc.PacientFIO());
        QCOMPARE(back.FootLength(), 255);
        QVERIFY(!back.CalcCoord()); // correction is not stored
        QCOMPARE(back.Count(), 3);
        for (int s = 0; s < 3; ++s) {
            const TZazoList* a = proc.Items(s);
            const TZazoList* b = back.Items(s);
            QCOMPARE(b->StartTime(), a->StartTime());
            QCOMPARE(b->OpenEyes(), a->OpenEyes());
            QCOMPARE(b->StandFeet(), a->StandFeet());
            QCOMPARE(b->TimeInterval(), a->TimeInterval());
            QCOMPARE(b->CurrInterval(), a->CurrInterval());
            QCOMPARE(b->Enabled(), a->Enabled());
            QCOMPARE(b->Count(), a->Count());
            for (int i = 0; i < a->Count(); ++i) {
                const TZazoData& x = *a->Items(i);
                const TZazoData& y = *b->Items(i);
                QCOMPARE(y.FW, x.FW);
                QCOMPARE(y.FX, x.FX);
                QCOMPARE(y.FY, x.FY);
                QCOMPARE(y.FT, x.FT);
                QCOMPARE(y.FD, x.FD);
                QCOMPARE(y.FS, x.FS);
                QCOMPARE(y.FRX, x.FX);
                QCOMPARE(y.FRY, x.FY);
            }
        }
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("seances");

        QTest::newRow("names in any case")
            << TBytes().name("VERSION").raw({2, 7}).name("zazolistcount").raw({2, 0}).b << QString()
            << 7 << 0;
        QTest::newRow("unknown name: its value is read as the next name")
            << TBytes().name("Version").raw({2, 1}).name("Colour").raw({2, 5}).b
            << QStringLiteral("Invalid property value") << 1 << 0;
        QTest::newRow("unknown name followed by a name is harmless")
            << TBytes().name("Extra").name("Version").raw({2, 3}).b << QString() << 3 << 0;
        QTest::newRow("wrong tag")
            << TBytes().name("Version").raw({2, 1}).name("FootLength").raw(kExt40000_5).b
            << QStringLiteral("Invalid property value") << 1 << 0;
        QTest::newRow("truncated inside a value")
            << TBytes().name("Version").raw({2, 1}).name("ProcDate").raw({5, 0, 0, 0}).b
            << QStringLiteral("Stream read error") << 1 << 0;
        QTest::newRow("truncated name") << TBytes().name("Version").raw({2, 1, 6, 20}).b
                                        << QStringLiteral("Stream read error") << 1 << 0;
        QTest::newRow("empty seance block, next follows directly") << TBytes()
                                                                          .name("ZazoListCount")
                                                                          .raw({2, 2})
                                                                          .date(40000)
                                                                          .name("FDataCount")
                                                                          .raw({2, 0})
                                                                          .date(40001)
                                                                          .name("TimeInterval")
                                                                          .raw({2, 5})
                                                                          .b
                                                                   << QString() << 0 << 2;
        QTest::newRow("hostile seance count")
            << TBytes().name("ZazoListCount").raw({4, 0xFF, 0xFF, 0xFF, 0x7F}).b
            << QStringLiteral("Stream read error") << 0 << 0;
        QTest::newRow("hostile sample count") << TBytes()
                                                     .name("ZazoListCount")
                                                     .raw({2, 1})
                                                     .date(40000)
                                                     .name("FDataCount")
                                                     .raw({4, 0xFF, 0xFF, 0xFF, 0x7F})
                                                     .b
                                              << QStringLiteral("Stream read error") << 0 << 1;
        QTest::newRow("hostile text length")
            << TBytes().name("DoctorFIO").raw({12, 0, 0, 0, 0x80}).b
            << QStringLiteral("Stream read error") << 0 << 0;
        QTest::newRow("zero-weight sample")
            << TBytes()
                   .name("ZazoListCount")
                   .raw({2, 1})
                   .date(40000)
                   .name("FDataCount")
                   .raw({2, 1, 2, 0, 2, 1, 2, 1})
                   .b
            << QStringLiteral("List index out of bounds (-1)") << 0 << 1;
        QTest::newRow("placement out of range")
            << TBytes()
                   .name("ZazoListCount")
                   .raw({2, 1})
                   .date(40000)
                   .name("StandFeet")
                   .raw({2, 7})
                   .b
            << QStringLiteral("Invalid property value") << 0 << 1;
    }

    void readingRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(int, version);
        QFETCH(int, seances);
        TZazoProcedure proc;
        QCOMPARE(ReadError(proc, bytes), error);
        // What was read up to the error stays.
        QCOMPARE(proc.Version(), version);
        QCOMPARE(proc.Count(), seances);
    }

    void emptyProcedureRoundTrip()
    {
        TZazoProcedure proc;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        proc.SaveToStream(&out);
        QVERIFY(out.data().endsWith(QByteArray("\x06\x0dZazoListCount\x02\x00", 17)));
        TZazoProcedure back;
        Load(back, out.data());
        QCOMPARE(back.Count(), 0);
    }

    void loadClearsSeancesButKeepsUnreadFields()
    {
        TZazoProcedure proc;
        proc.SetPacientFIO(QStringLiteral("kept"));
        proc.Add(0, true, sftUSA, 60);
        Load(proc, TBytes().name("Version").raw({2, 1}).b);
        QCOMPARE(proc.Count(), 0);
        QCOMPARE(proc.PacientFIO(), QStringLiteral("kept"));
    }

    void missingFile()
    {
        QTemporaryDir dir;
        TZazoProcedure proc;
        proc.Add(0, true, sftUSA, 60);
        QVERIFY(!proc.LoadFromFile(dir.filePath(QStringLiteral("none.std"))));
        QCOMPARE(proc.Count(), 1);
        QVERIFY(!proc.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.std"))));
    }

    // A file that cannot be created says why, in the system's words.
    void cannotCreateGivesTheReason()
    {
        QTemporaryDir dir;
        TZazoProcedure proc;
        proc.Add(0, true, sftUSA, 60);
        QString reason;
        QVERIFY(!proc.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/x.std")), &reason));
        QCOMPARE(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
        QVERIFY(proc.SaveToFile(dir.filePath(QStringLiteral("x.std")), &reason));
        QCOMPARE(reason, QString());
    }

    // A save that fails half-way (disk full) leaves the previous file intact.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.std"));
        TZazoProcedure small;
        QVERIFY(small.SaveToFile(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        TZazoProcedure big;
        TZazoList* z = big.Add(0, true, sftUSA, 60);
        for (int i = 0; i < 5000; ++i)
            z->Add(70000, i, i, false);

        // Files may not grow beyond 4 KiB for the moment: the write fails.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lim), 0);
        QString error;
        try {
            big.SaveToFile(path);
        } catch (const EWriteError& e) {
            error = QString::fromUtf8(e.what());
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        f.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.std")});
    }

    void createFileName_data()
    {
        QTest::addColumn<QString>("patient");
        QTest::addColumn<QString>("name");
        QTest::newRow("example") << QStringLiteral("A. B")
                                 << QStringLiteral("170315_143005_A__B.std");
        QTest::newRow("blanks and punctuation")
            << QStringLiteral("  Test, A.A. ") << QStringLiteral("170315_143005_Test__A_A_.std");
        QTest::newRow("empty") << QString() << QStringLiteral("170315_143005_.std");
        QTest::newRow("colon and semicolon")
            << QStringLiteral("a:b;c") << QStringLiteral("170315_143005_a_b_c.std");
        QTest::newRow("no other folder")
            << QStringLiteral("../etc/passwd") << QStringLiteral("170315_143005____etc_passwd.std");
        QTest::newRow("characters Windows forbids")
            << QStringLiteral("a\\b*c?d\"e<f>g|h\ti")
            << QStringLiteral("170315_143005_a_b_c_d_e_f_g_h_i.std");
        QTest::newRow("cyrillic kept")
            << QStringLiteral("Иванов И") << QStringLiteral("170315_143005_Иванов_И.std");
    }

    void createFileName()
    {
        QFETCH(QString, patient);
        QFETCH(QString, name);
        TZazoProcedure proc;
        proc.SetProcDate(DateTimeFromQt(QDateTime(QDate(2017, 3, 15), QTime(14, 30, 5))));
        proc.SetPacientFIO(patient);
        QCOMPARE(proc.CreateFileName(), name);
    }
};

QTEST_GUILESS_MAIN(TestProcedure)
#include "tst_procedure.moc"
