// Tagged value encoding: exact bytes of the writer, what the reader accepts,
// extended float conversion, damaged input and stream failures.
#include "base/errors.h"
#include "core/filer.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#if defined(Q_OS_LINUX)
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace kelvor;

namespace {

QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(static_cast<char>(b));
    return out;
}

QByteArray Written(const std::function<void(TWriter&)>& write, int bufSize = 4096)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    {
        TWriter w(&buf, bufSize);
        write(w);
    }
    return data;
}

// The error text of f, or an empty text when it does not throw.
template <typename E, typename F> QString ErrorOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TExtended80 Ext(std::uint64_t significand, std::uint16_t signExp)
{
    TExtended80 e{};
    for (int i = 0; i < 8; ++i)
        e[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    e[8] = static_cast<std::uint8_t>(signExp);
    e[9] = static_cast<std::uint8_t>(signExp >> 8);
    return e;
}

QByteArray ExtBytes(const TExtended80& e)
{
    return QByteArray(reinterpret_cast<const char*>(e.data()), 10);
}

QByteArray DoubleBytes(double v)
{
    const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(v));
    return QByteArray(reinterpret_cast<const char*>(&bits), 8);
}

double FromBits(quint64 bits)
{
    return std::bit_cast<double>(bits);
}
quint64 Bits(double v)
{
    return std::bit_cast<quint64>(v);
}

enum TOp { opInteger, opInt64, opFloat, opDate, opBoolean, opString, opValue, opNext };

QVariant Run(TReader& r, TOp op)
{
    switch (op) {
    case opInteger:
        return r.ReadInteger();
    case opInt64:
        return r.ReadInt64();
    case opFloat:
        return r.ReadFloat();
    case opDate:
        return r.ReadDate();
    case opBoolean:
        return r.ReadBoolean();
    case opString:
        return r.ReadString();
    case opValue:
        return int(r.ReadValue());
    case opNext:
        return int(r.NextValue());
    }
    return {};
}

// A device that takes a fixed number of bytes and then fails, like a full disk.
class TFullDevice : public QIODevice {
public:
    explicit TFullDevice(qint64 room) : FRoom(room) { open(QIODevice::WriteOnly); }
    QByteArray taken;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 n = std::min(len, FRoom - qint64(taken.size()));
        if (n <= 0)
            return -1;
        taken.append(data, n);
        return n;
    }

private:
    qint64 FRoom;
};

} // namespace

class TestFiler : public QObject {
    Q_OBJECT

private slots:
    void writesIntegersInTheNarrowestWidth_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << 0 << Bytes({2, 0});
        QTest::newRow("127") << 127 << Bytes({2, 127});
        QTest::newRow("-128") << -128 << Bytes({2, 0x80});
        QTest::newRow("128") << 128 << Bytes({3, 128, 0});
        QTest::newRow("-129") << -129 << Bytes({3, 0x7F, 0xFF});
        QTest::newRow("32767") << 32767 << Bytes({3, 0xFF, 0x7F});
        QTest::newRow("-32768") << -32768 << Bytes({3, 0, 128});
        QTest::newRow("32768") << 32768 << Bytes({4, 0, 128, 0, 0});
        QTest::newRow("-32769") << -32769 << Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF});
        QTest::newRow("INT_MAX") << INT_MAX << Bytes({4, 0xFF, 0xFF, 0xFF, 0x7F});
        QTest::newRow("INT_MIN") << INT_MIN << Bytes({4, 0, 0, 0, 0x80});
    }
    void writesIntegersInTheNarrowestWidth()
    {
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Written([&](TWriter& w) { w.WriteInteger(value); }), bytes);

        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        TReader r(&buf, 64);
        QCOMPARE(r.ReadInteger(), value);
        buf.seek(0);
        TReader r64(&buf, 64);
        QCOMPARE(r64.ReadInt64(), qint64(value));
    }

    void choosesTheStringEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii name") << QStringLiteral("Version") << QByteArray("\x06\x07Version");
        QTest::newRow("empty") << QString() << Bytes({18, 0, 0, 0, 0});
        const QString a255(255, u'a');
        QTest::newRow("255 ascii") << a255 << Bytes({6, 255}) + a255.toLatin1();
        const QString a300(300, u'x');
        QTest::newRow("300 ascii") << a300 << Bytes({12, 0x2C, 1, 0, 0}) + a300.toLatin1();
        QTest::newRow("cyrillic only")
            << QStringLiteral("Иван")
            << Bytes({18, 4, 0, 0, 0, 0x18, 4, 0x32, 4, 0x30, 4, 0x3D, 4});
        QTest::newRow("cyrillic with a space")
            << QStringLiteral("Я я") << Bytes({20, 5, 0, 0, 0, 0xD0, 0xAF, 0x20, 0xD1, 0x8F});
        // UTF-8 is not shorter than UTF-16 for a lone Latin-1 letter...
        QTest::newRow("é") << QStringLiteral("é") << Bytes({18, 1, 0, 0, 0, 0xE9, 0});
        // ...but is with an ASCII letter beside it.
        QTest::newRow("éa") << QStringLiteral("éa") << Bytes({20, 3, 0, 0, 0, 0xC3, 0xA9, 'a'});
        QTest::newRow("surrogate pair")
            << QStringLiteral("😀") << Bytes({18, 2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE});
        // A lone surrogate would be lost in UTF-8.
        QTest::newRow("lone surrogate") << QStringLiteral("ab") + QChar(0xD800)
                                        << Bytes({18, 3, 0, 0, 0, 'a', 0, 'b', 0, 0x00, 0xD8});
    }
    void choosesTheStringEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Written([&](TWriter& w) { w.WriteString(text); }), bytes);

        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        TReader r(&buf, 16);
        QCOMPARE(r.ReadString(), text);
        QCOMPARE(r.Position(), bytes.size());
    }

    void writesExtendedFloats_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("ext");
        QTest::newRow("1") << 1.0 << Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});
        QTest::newRow("-2.5") << -2.5 << Bytes({0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0});
        QTest::newRow("date") << 42809.6042245370
                              << Bytes({0, 0xD8, 0x91, 0x75, 0xAE, 0x9A, 0x39, 0xA7, 0x0E, 0x40});
        QTest::newRow("0") << 0.0 << Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        QTest::newRow("-0") << -0.0 << Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80});
        QTest::newRow("DBL_MAX") << DBL_MAX
                                 << Bytes(
                                        {0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43});
        QTest::newRow("DBL_MIN") << DBL_MIN << Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C});
        // Subnormals are normalised: the integer bit is set, the exponent lowered.
        QTest::newRow("denorm_min") << std::numeric_limits<double>::denorm_min()
                                    << Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B});
        QTest::newRow("3 * denorm_min") << 3 * std::numeric_limits<double>::denorm_min()
                                        << Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xCE, 0x3B});
        QTest::newRow("-inf") << -HUGE_VAL << Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF});
        QTest::newRow("quiet NaN")
            << FromBits(0x7FF8000000000000) << Bytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F});
    }
    void writesExtendedFloats()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, ext);
        QCOMPARE(Written([&](TWriter& w) { w.WriteFloat(value); }), Bytes({5}) + ext);
    }

    void doublesSurviveTheRoundTrip_data()
    {
        QTest::addColumn<quint64>("bits");
        const double denorm = std::numeric_limits<double>::denorm_min();
        for (double v :
             {0.0, -0.0, 1.0, -1.0, 0.1, -123456.789, 42809.6042245370, DBL_MAX, -DBL_MAX, DBL_MIN,
              denorm, -denorm, DBL_MIN - denorm, 12345 * denorm, HUGE_VAL, -HUGE_VAL})
            QTest::addRow("%.17g", v) << Bits(v);
        QTest::newRow("NaN with payload") << quint64(0x7FF8000000ABCDEF);
        QTest::newRow("negative NaN") << quint64(0xFFF8000000000001);
    }
    void doublesSurviveTheRoundTrip()
    {
        QFETCH(quint64, bits);
        QByteArray data = Written([&](TWriter& w) {
            w.WriteFloat(FromBits(bits));
            w.WriteDate(FromBits(bits));
        });
        QCOMPARE(data.size(), 11 + 9);
        QCOMPARE(data.mid(12), DoubleBytes(FromBits(bits)));
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        TReader r(&buf, 4096);
        QCOMPARE(Bits(r.ReadFloat()), bits);
        QCOMPARE(Bits(r.ReadDate()), bits);
    }

    void roundsExtendedToDouble_data()
    {
        QTest::addColumn<quint64>("significand");
        QTest::addColumn<int>("signExp");
        QTest::addColumn<quint64>("expected");
        const quint64 one = 0x3FF0000000000000;
        // Bits below the double's 53: half an ulp is 0x400 in the low 11 bits.
        QTest::newRow("below half") << quint64(0x80000000000003FF) << 0x3FFF << one;
        QTest::newRow("tie to even, down") << quint64(0x8000000000000400) << 0x3FFF << one;
        QTest::newRow("above half") << quint64(0x8000000000000401) << 0x3FFF << one + 1;
        QTest::newRow("tie to even, up") << quint64(0x8000000000000C00) << 0x3FFF << one + 2;
        QTest::newRow("negative tie")
            << quint64(0x8000000000000C00) << 0xBFFF << ((one + 2) | 0x8000000000000000);
        QTest::newRow("carry into exponent")
            << quint64(0xFFFFFFFFFFFFFC00) << 0x3FFF << quint64(0x4000000000000000);
        QTest::newRow("just under overflow")
            << quint64(0xFFFFFFFFFFFFFBFF) << 0x43FE << Bits(DBL_MAX);
        QTest::newRow("rounds up to inf")
            << quint64(0xFFFFFFFFFFFFFC00) << 0x43FE << Bits(HUGE_VAL);
        QTest::newRow("beyond double range")
            << quint64(0x8000000000000000) << 0x43FF << Bits(HUGE_VAL);
        QTest::newRow("largest extended")
            << quint64(0xFFFFFFFFFFFFFFFF) << 0xFFFE << Bits(-HUGE_VAL);
        // Results in the double subnormal range, in units of 2^-1074.
        QTest::newRow("denorm_min") << quint64(0x8000000000000000) << 0x3BCD << quint64(1);
        QTest::newRow("half denorm_min ties to 0")
            << quint64(0x8000000000000000) << 0x3BCC << quint64(0);
        QTest::newRow("over half denorm_min")
            << quint64(0x8000000000000001) << 0x3BCC << quint64(1);
        QTest::newRow("1.5 units tie to 2") << quint64(0xC000000000000000) << 0x3BCD << quint64(2);
        QTest::newRow("far below") << quint64(0xFFFFFFFFFFFFFFFF) << 0x3BCB << quint64(0);
        // 17.5 - 2^-50 units: rounding first to 53 bits would make it a tie and 18.
        QTest::newRow("no double rounding") << quint64(0x8BFFFFFFFFFFFE00) << 0x3BD1 << quint64(17);
        QTest::newRow("rounds up to DBL_MIN")
            << quint64(0xFFFFFFFFFFFFFFFF) << 0x3C00 << Bits(DBL_MIN);
        // Forms a double cannot have, taken by their value.
        QTest::newRow("unnormal 0.5") << quint64(0x4000000000000000) << 0x3FFF << Bits(0.5);
        QTest::newRow("unnormal zero") << quint64(0) << 0x3FFF << quint64(0);
        QTest::newRow("extended denormal") << quint64(0x0000000000000001) << 0x8000 << Bits(-0.0);
        QTest::newRow("pseudo-denormal") << quint64(0x8000000000000000) << 0x0000 << quint64(0);
        QTest::newRow("inf") << quint64(0x8000000000000000) << 0x7FFF << Bits(HUGE_VAL);
        QTest::newRow("NaN payload kept")
            << quint64(0xC000000000000800) << 0xFFFF << quint64(0xFFF8000000000001);
        QTest::newRow("NaN payload in dropped bits")
            << quint64(0x8000000000000001) << 0x7FFF << quint64(0x7FF8000000000000);
    }
    void roundsExtendedToDouble()
    {
        QFETCH(quint64, significand);
        QFETCH(int, signExp);
        QFETCH(quint64, expected);
        const TExtended80 ext = Ext(significand, static_cast<std::uint16_t>(signExp));
        QCOMPARE(Bits(ExtendedToDouble(ext)), expected);

        QByteArray data = Bytes({5}) + ExtBytes(ext);
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        TReader r(&buf, 4096);
        QCOMPARE(Bits(r.ReadFloat()), expected);
    }

    void readerAcceptsOnlyItsTags_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("position");
        const QString invalid = SInvalidPropertyValue;
        const QString short_ = SReadError;
        const auto ok = [](const char* name, const QByteArray& in, TOp op, const QVariant& v) {
            QTest::newRow(name) << in << int(op) << v << QString() << int(in.size());
        };
        // The tag byte stays consumed on a refused tag.
        const auto bad = [](const char* name, const QByteArray& in, TOp op, const QString& e,
                            int pos = 1) {
            QTest::newRow(name) << in << int(op) << QVariant() << e << pos;
        };
        ok("int8 sign-extended", Bytes({2, 0xFF}), opInteger, qint32(-1));
        ok("int16 sign-extended", Bytes({3, 0, 0x80}), opInteger, qint32(-32768));
        ok("int32", Bytes({4, 0x78, 0x56, 0x34, 0x12}), opInteger, qint32(0x12345678));
        bad("integer refuses int64", Bytes({19, 1, 0, 0, 0, 0, 0, 0, 0}), opInteger, invalid);
        bad("integer refuses extended", Bytes({5}) + ExtBytes(DoubleToExtended(1)), opInteger,
            invalid);
        ok("int64", Bytes({19, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x81}), opInt64,
           qint64(0x8123456789ABCDEF));
        ok("int64 from int16", Bytes({3, 0x7F, 0xFF}), opInt64, qint64(-129));
        ok("float of extended", Bytes({5}) + ExtBytes(DoubleToExtended(-2.5)), opFloat, -2.5);
        ok("float of double", Bytes({21}) + DoubleBytes(0.1), opFloat, 0.1);
        ok("float of integer", Bytes({4, 0, 128, 0, 0}), opFloat, 32768.0);
        ok("float of int64", Bytes({19, 0, 0, 0, 0, 0, 1, 0, 0}), opFloat, 1099511627776.0);
        bad("float refuses date", Bytes({17}) + DoubleBytes(1), opFloat, invalid);
        bad("float refuses single", Bytes({15, 0, 0, 0x80, 0x3F}), opFloat, invalid);
        bad("float refuses boolean", Bytes({9}), opFloat, invalid);
        ok("date of date", Bytes({17}) + DoubleBytes(42809.5), opDate, 42809.5);
        ok("date of integer", Bytes({3, 0x39, 0xA7}), opDate, -22727.0);
        bad("date refuses extended", Bytes({5}) + ExtBytes(DoubleToExtended(1)), opDate, invalid);
        bad("date refuses double", Bytes({21}) + DoubleBytes(1), opDate, invalid);
        ok("false", Bytes({8}), opBoolean, false);
        ok("true", Bytes({9}), opBoolean, true);
        bad("boolean refuses integer", Bytes({2, 1}), opBoolean, invalid);
        ok("cp1251 short string", Bytes({6, 4, 0xC0, 0xC1, 0xFF, 0xB8}), opString,
           QStringLiteral("АБяё"));
        ok("cp1251 long string", Bytes({12, 3, 0, 0, 0, 0xCF, 0xE0, '1'}), opString,
           QStringLiteral("Па1"));
        ok("utf8 string", Bytes({20, 2, 0, 0, 0, 0xD0, 0x96}), opString, QStringLiteral("Ж"));
        ok("wide string", Bytes({18, 1, 0, 0, 0, 0x16, 0x04}), opString, QStringLiteral("Ж"));
        bad("string refuses integer", Bytes({2, 1}), opString, invalid);
        bad("string refuses ident", Bytes({7, 1, 'a'}), opString, invalid);
        QTest::newRow("next value does not consume")
            << Bytes({9}) << int(opNext) << QVariant(9) << QString() << 0;
        QTest::newRow("read value consumes")
            << Bytes({9, 2}) << int(opValue) << QVariant(9) << QString() << 1;

        // Not enough bytes left for the payload.
        bad("empty stream", QByteArray(), opValue, short_, 0);
        bad("next value at the end", QByteArray(), opNext, short_, 0);
        bad("int8 payload", Bytes({2}), opInteger, short_);
        bad("int16 payload", Bytes({3, 0}), opInteger, short_);
        bad("int32 payload", Bytes({4, 0, 0, 0}), opInteger, short_);
        bad("int64 payload", Bytes({19, 0, 0, 0, 0, 0, 0, 0}), opInt64, short_);
        bad("extended payload", Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF}), opFloat, short_);
        bad("double payload", Bytes({21, 0, 0, 0, 0, 0, 0, 0}), opFloat, short_);
        bad("date payload", Bytes({17, 0, 0, 0, 0, 0, 0, 0}), opDate, short_);
        bad("short string text", Bytes({6, 5, 'a', 'b'}), opString, short_, 2);
        bad("long string length", Bytes({12, 3, 0, 0}), opString, short_);
        bad("long string text", Bytes({12, 3, 0, 0, 0, 'a'}), opString, short_, 5);
        bad("wide string text", Bytes({18, 2, 0, 0, 0, 'a', 0, 'b'}), opString, short_, 5);
        bad("utf8 string text", Bytes({20, 3, 0, 0, 0, 'a'}), opString, short_, 5);
        bad("negative length", Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), opString, short_, 5);
    }
    void readerAcceptsOnlyItsTags()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, op);
        QFETCH(QVariant, expected);
        QFETCH(QString, error);
        QFETCH(int, position);
        QBuffer buf(&input);
        buf.open(QIODevice::ReadOnly);
        {
            TReader r(&buf, 4096);
            QVariant got;
            QCOMPARE(ErrorOf<EReadError>([&] { got = Run(r, TOp(op)); }), error);
            if (error.isEmpty())
                QCOMPARE(got, expected);
            QCOMPARE(r.Position(), position);
        }
        QCOMPARE(buf.pos(), position);
    }

    // A damaged length must be refused from the stream size, not found out by
    // allocating it. The address space is limited so that an allocation of the
    // length would fail.
    void hugeLengthIsRefusedBeforeAllocating_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("long string 2^31-1") << Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F});
        QTest::newRow("long string -2^31") << Bytes({12, 0, 0, 0, 0x80});
        QTest::newRow("utf8 string 2^30") << Bytes({20, 0, 0, 0, 0x40});
        QTest::newRow("wide string 2^31-1") << Bytes({18, 0xFF, 0xFF, 0xFF, 0x7F});
        QTest::newRow("wide string -1") << Bytes({18, 0xFF, 0xFF, 0xFF, 0xFF});
    }
    void hugeLengthIsRefusedBeforeAllocating()
    {
#if !defined(Q_OS_LINUX) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("needs an address-space limit");
#else
        QFETCH(QByteArray, head);
        QByteArray data = head + QByteArray(100 - head.size(), 'a');
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        TReader r(&buf, static_cast<int>(data.size()));

        long vmPages = 0;
        std::ifstream("/proc/self/statm") >> vmPages;
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_AS, &old) == 0);
        rlimit lim = old;
        lim.rlim_cur = rlim_t(vmPages) * sysconf(_SC_PAGESIZE) + (256u << 20);
        if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < lim.rlim_cur)
            lim.rlim_cur = old.rlim_cur;
        QVERIFY(setrlimit(RLIMIT_AS, &lim) == 0);
        void* probe = std::malloc(std::size_t(512) << 20);
        QString error;
        try {
            error = ErrorOf<EReadError>([&] { r.ReadString(); });
        } catch (const std::bad_alloc&) {
            error = QStringLiteral("allocated the damaged length");
        }
        setrlimit(RLIMIT_AS, &old);
        if (probe) {
            std::free(probe);
            QSKIP("the address-space limit does not hold here");
        }
        QCOMPARE(error, QString::fromUtf8(SReadError));
#endif
    }

    // A procedure-like sequence through every combination of tiny and large
    // buffers: values that straddle buffer ends and texts longer than a buffer.
    void mixedSequenceRoundTrip_data()
    {
        QTest::addColumn<int>("writeBuf");
        QTest::addColumn<int>("readBuf");
        for (int w : {1, 7, 4096})
            for (int r : {1, 5, 1 << 30})
                QTest::addRow("write %d, read %d", w, r) << w << r;
    }
    void mixedSequenceRoundTrip()
    {
        QFETCH(int, writeBuf);
        QFETCH(int, readBuf);
        const QString doctor = QStringLiteral("Петров П. П.") + QString(400, u'ж');
        const int samples = 300;
        QByteArray data = Written(
            [&](TWriter& w) {
                w.WriteString(QStringLiteral("Version"));
                w.WriteInteger(1);
                w.WriteString(QStringLiteral("DoctorFIO"));
                w.WriteString(doctor);
                w.WriteString(QString(600, u'z'));
                w.WriteDate(42809.6042245370);
                w.WriteBoolean(true);
                for (int i = 0; i < samples; ++i) {
                    w.WriteInteger(70000 + i);
                    w.WriteInteger(-i * 211);
                    w.WriteInteger(i);
                    w.WriteFloat(42809.6 + i / 86400.0);
                    w.WriteInteger(20);
                    w.WriteInteger(i * 20);
                }
            },
            writeBuf);
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        TReader r(&buf, readBuf);
        QCOMPARE(r.ReadString(), QStringLiteral("Version"));
        QCOMPARE(r.ReadInteger(), 1);
        QCOMPARE(r.ReadString(), QStringLiteral("DoctorFIO"));
        QCOMPARE(r.NextValue(), vaUTF8String);
        QCOMPARE(r.ReadString(), doctor);
        QCOMPARE(r.ReadString(), QString(600, u'z'));
        QCOMPARE(r.ReadDate(), 42809.6042245370);
        QCOMPARE(r.ReadBoolean(), true);
        for (int i = 0; i < samples; ++i) {
            QCOMPARE(r.ReadInteger(), 70000 + i);
            QCOMPARE(r.ReadInteger(), -i * 211);
            QCOMPARE(r.ReadInteger(), i);
            QCOMPARE(r.ReadFloat(), 42809.6 + i / 86400.0);
            QCOMPARE(r.ReadInteger(), 20);
            QCOMPARE(r.ReadInteger(), i * 20);
        }
        QCOMPARE(r.Position(), data.size());
        QCOMPARE(ErrorOf<EReadError>([&] { r.ReadValue(); }), QString::fromUtf8(SReadError));
    }

    void readerGivesBackWhatItReadAhead()
    {
        QByteArray data = Bytes({0xAA, 0xBB, 0xCC, 2, 5, 9, 6, 1, 'x', 8, 8, 8});
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        buf.seek(3);
        {
            TReader r(&buf, 4096);
            QCOMPARE(r.Position(), 3);
            QCOMPARE(r.ReadInteger(), 5);
            QCOMPARE(r.ReadBoolean(), true);
            QCOMPARE(r.Position(), 6);
            QCOMPARE(buf.pos(), data.size()); // read ahead into the buffer
            QCOMPARE(r.ReadString(), QStringLiteral("x"));
            QCOMPARE(r.Position(), 9);
        }
        QCOMPARE(buf.pos(), 9);
        TReader next(&buf, 2);
        QCOMPARE(next.ReadBoolean(), false);
        QCOMPARE(next.Position(), 10);
    }

    void writerFlushesWhenFullAndAtTheEnd()
    {
        QByteArray data;
        QBuffer buf(&data);
        buf.open(QIODevice::WriteOnly);
        {
            TWriter w(&buf, 8);
            w.WriteInteger(1000); // 3 bytes
            w.WriteInteger(1);    // 5
            QVERIFY(data.isEmpty());
            w.WriteFloat(1.0); // 16: two full buffers
            QCOMPARE(data.size(), 16);
            w.WriteBoolean(false);
            QCOMPARE(data.size(), 16);
            w.FlushBuffer();
            QCOMPARE(data.size(), 17);
            w.WriteString(QString(20, u'q')); // longer than the buffer
            w.WriteBoolean(true);
            QCOMPARE(data.size(), 17 + 22);
        }
        QCOMPARE(data,
                 Bytes({3, 0xE8, 3, 2, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 8, 6, 20}) +
                     QByteArray(20, 'q') + Bytes({9}));
    }

    void writeFailureIsAWriteError_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("read-only buffer") << -1;
        QTest::newRow("nothing taken") << 0;
        QTest::newRow("partly taken") << 3;
    }
    void writeFailureIsAWriteError()
    {
        QFETCH(int, room);
        QByteArray data;
        QBuffer readOnly(&data);
        readOnly.open(QIODevice::ReadOnly);
        TFullDevice full(room);
        QIODevice* dev = room < 0 ? static_cast<QIODevice*>(&readOnly) : &full;
        const QString expected = QString::fromUtf8(SWriteError);

        QCOMPARE(ErrorOf<EWriteError>([&] {
                     TWriter w(dev, 64);
                     w.WriteInteger(100000);
                     w.FlushBuffer();
                 }),
                 expected);
        // From the destructor when nothing else is failing...
        QCOMPARE(ErrorOf<EWriteError>([&] {
                     TWriter w(dev, 64);
                     w.WriteInteger(100000);
                 }),
                 expected);
        // ...and from a full buffer.
        QCOMPARE(ErrorOf<EWriteError>([&] {
                     TWriter w(dev, 4);
                     w.WriteInteger(100000);
                 }),
                 expected);
        // While another error unwinds, the writer keeps quiet instead of
        // ending the program.
        QCOMPARE(ErrorOf<EReadError>([&] {
                     TWriter w(dev, 64);
                     w.WriteInteger(100000);
                     throw EReadError("first");
                 }),
                 QStringLiteral("first"));
    }
};

QTEST_GUILESS_MAIN(TestFiler)
#include "tst_filer.moc"
