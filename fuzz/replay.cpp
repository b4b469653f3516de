// One libFuzzer harness replayed as an ordinary test. Every input goes through
// LLVMFuzzerTestOneInput, so an oracle that fails aborts the run. The inputs
// are the files of the target's seeds and regressions folders, and hostile
// inputs of at most 100 bytes made from the seeds with a fixed random seed:
// their first 100 bytes, the same with lengths made huge, and random bytes.
// A reader must not let such a small input make it allocate more than a few
// megabytes: the peak of live heap bytes during each call on an input of at
// most 100 bytes is counted by replacing malloc and its kin, and bounded.
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

#ifdef KELVOR_REPLAY_NO_HEAP_COUNT
constexpr bool kHeapCounted = false;
std::int64_t HeapLive()
{
    return 0;
}
std::int64_t HeapPeak()
{
    return 0;
}
void ResetHeapPeak() {}
#else
constexpr bool kHeapCounted = true;
std::atomic<std::int64_t> gLive{0};
std::atomic<std::int64_t> gPeak{0};

void Added(std::size_t bytes)
{
    const auto n = static_cast<std::int64_t>(bytes);
    const std::int64_t live = gLive.fetch_add(n, std::memory_order_relaxed) + n;
    std::int64_t peak = gPeak.load(std::memory_order_relaxed);
    while (live > peak && !gPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

void Removed(std::size_t bytes)
{
    gLive.fetch_sub(static_cast<std::int64_t>(bytes), std::memory_order_relaxed);
}

void* Counted(void* p)
{
    if (p)
        Added(malloc_usable_size(p));
    return p;
}

std::int64_t HeapLive()
{
    return gLive.load(std::memory_order_relaxed);
}
std::int64_t HeapPeak()
{
    return gPeak.load(std::memory_order_relaxed);
}
void ResetHeapPeak()
{
    gPeak.store(HeapLive(), std::memory_order_relaxed);
}
#endif

} // namespace

#ifndef KELVOR_REPLAY_NO_HEAP_COUNT
// glibc's own allocator under its second names; the program's malloc and kin
// below replace it for Qt and every other library, and count what they hand out.
extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* p);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept
{
    return Counted(__libc_malloc(size));
}

void free(void* p) noexcept
{
    if (p)
        Removed(malloc_usable_size(p));
    __libc_free(p);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* p, std::size_t size) noexcept
{
    const std::size_t old = p ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, size);
    if (q == p && q) {
        const std::size_t now = malloc_usable_size(q);
        now >= old ? Added(now - old) : Removed(old - now);
    } else if (q) {
        // Moved: both blocks were live while the bytes were copied.
        Added(malloc_usable_size(q));
        Removed(old);
    } else if (p && size == 0) {
        Removed(old); // glibc frees the block
    }
    return q;
}

void* reallocarray(void* p, std::size_t count, std::size_t size) noexcept
{
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, total);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = Counted(p);
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    return Counted(__libc_valloc(size));
}

void* pvalloc(std::size_t size) noexcept
{
    return Counted(__libc_pvalloc(size));
}
}
#endif

namespace {

constexpr qsizetype kSmall = 100;            // what counts as a small hostile input
constexpr std::int64_t kHeapBound = 4 << 20; // what it may make a reader allocate
constexpr int kFlipPositions = 64;           // positions swept over all seeds together
constexpr int kNumberRuns = 30;              // runs of digits made huge over all seeds
constexpr int kRandomInputs = 64;

struct TNamedInput {
    QString Name;
    QByteArray Bytes;
};

QList<TNamedInput> FilesIn(const QString& folder)
{
    QList<TNamedInput> files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
        QFile f(info.filePath());
        if (f.open(QIODevice::ReadOnly))
            files.append({info.fileName(), f.readAll()});
    }
    return files;
}

// Offsets and lengths of the runs of decimal digits in text.
QList<std::pair<qsizetype, qsizetype>> DigitRuns(const QByteArray& text)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype i = 0; i < text.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
            ++j;
        runs.append({i, j - i});
        i = j;
    }
    return runs;
}

QByteArray RandomBytes(QRandomGenerator& rng, qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng.bounded(256));
    return bytes;
}

void AddRow(const QString& name, const QByteArray& bytes)
{
    QTest::newRow(qPrintable(name)) << bytes;
}

// An oracle's abort ends the program; QtTest's crash report does not say on
// which input, so the row is named first and QtTest's handler runs after.
struct sigaction gQtAbortAction {};
char gCurrentRow[256] = {};

void OnAbort(int signum)
{
    static const char head[] = "Aborted on the input of row ";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    (void)!write(STDERR_FILENO, gCurrentRow, std::strlen(gCurrentRow));
    (void)!write(STDERR_FILENO, "\n", 1);
    sigaction(SIGABRT, &gQtAbortAction, nullptr);
    raise(signum); // delivered once this handler returns
}

} // namespace

class TestFuzzReplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void replay_data();
    void replay();
    void cleanupTestCase();

private:
    std::int64_t FLargestRise = 0;
    QString FLargestRiseRow;
};

void TestFuzzReplay::initTestCase()
{
    QVERIFY2(!FilesIn(QStringLiteral(KELVOR_REPLAY_SEEDS)).isEmpty(),
             "no seeds in " KELVOR_REPLAY_SEEDS);
    if (LLVMFuzzerInitialize) {
        static QByteArray program = QCoreApplication::arguments().value(0).toLocal8Bit();
        static char* args[] = {program.data(), nullptr};
        int argc = 1;
        char** argv = args;
        LLVMFuzzerInitialize(&argc, &argv);
    }
    struct sigaction onAbort {};
    onAbort.sa_handler = OnAbort;
    sigemptyset(&onAbort.sa_mask);
    sigaction(SIGABRT, &onAbort, &gQtAbortAction);
    if (!kHeapCounted) {
        qInfo("A build with sanitizers: the heap is not counted and the bound of %lld bytes "
              "for inputs of up to %lld bytes is not checked",
              static_cast<long long>(kHeapBound), static_cast<long long>(kSmall));
        return;
    }
    // The count must see Qt's own allocations, or the bound below holds for nothing.
    const std::int64_t before = HeapLive();
    ResetHeapPeak();
    {
        QByteArray big(10 << 20, 'x');
        QVERIFY(big.at(big.size() - 1) == 'x');
    }
    const std::int64_t rise = HeapPeak() - before;
    QVERIFY2(rise >= 10 << 20, qPrintable(QStringLiteral("a 10 MB QByteArray raised the counted "
                                                         "peak by %1 bytes only")
                                              .arg(rise)));
    QVERIFY2(HeapLive() - before < 1 << 20, "the freed 10 MB are still counted as live");
}

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<QByteArray>("input");
    const QList<TNamedInput> seeds = FilesIn(QStringLiteral(KELVOR_REPLAY_SEEDS));
    for (const TNamedInput& seed : seeds)
        AddRow(QStringLiteral("seeds/") + seed.Name, seed.Bytes);
    for (const TNamedInput& found : FilesIn(QStringLiteral(KELVOR_REPLAY_REGRESSIONS)))
        AddRow(QStringLiteral("regressions/") + found.Name, found.Bytes);

    AddRow(QStringLiteral("empty"), QByteArray());
    if (seeds.isEmpty())
        return;
    QList<QByteArray> prefixes;
    for (const TNamedInput& seed : seeds) {
        prefixes.append(seed.Bytes.left(kSmall));
        AddRow(QStringLiteral("prefix/") + seed.Name, prefixes.last());
    }

    // Where a binary length may sit: a byte made 0xFF or 0x7F, and four bytes
    // made the largest int (little-endian), swept over the positions of all
    // seeds together with one stride.
    qsizetype total = 0;
    for (const QByteArray& p : prefixes)
        total += p.size();
    const qsizetype stride = std::max<qsizetype>(1, (total + kFlipPositions - 1) / kFlipPositions);
    for (qsizetype s = 0; s < prefixes.size(); ++s) {
        const QByteArray& p = prefixes[s];
        for (qsizetype at = s % stride; at < p.size(); at += stride) {
            const QString where = QStringLiteral("@%1/").arg(at) + seeds[s].Name;
            for (const char value : {'\xFF', '\x7F'}) {
                QByteArray b = p;
                b[at] = value;
                AddRow((value == '\x7F' ? QStringLiteral("7f") : QStringLiteral("ff")) + where, b);
            }
            QByteArray b = p;
            const char largest[] = {'\xFF', '\xFF', '\xFF', '\x7F'};
            for (qsizetype i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = largest[i];
            AddRow(QStringLiteral("intmax") + where, b);
        }
    }

    // Where a text length or count may sit: a number made huge.
    QList<std::pair<qsizetype, std::pair<qsizetype, qsizetype>>> runs;
    for (qsizetype s = 0; s < prefixes.size(); ++s)
        for (const auto& run : DigitRuns(prefixes[s]))
            runs.append({s, run});
    const qsizetype every = std::max<qsizetype>(1, (runs.size() + kNumberRuns - 1) / kNumberRuns);
    for (qsizetype r = 0; r < runs.size(); r += every) {
        const auto& [s, run] = runs[r];
        for (const QByteArray& huge : {QByteArray("2147483647"), QByteArray("4294967295"),
                                       QByteArray("99999999999999999999")}) {
            QByteArray b = prefixes[s];
            b.replace(run.first, run.second, huge);
            AddRow(QStringLiteral("number%1@%2/").arg(huge.size()).arg(run.first) + seeds[s].Name,
                   b.left(kSmall));
        }
    }

    // Random bytes; random bytes from a seed's own alphabet, which a text
    // reader does not reject at once; a seed with a few bytes changed.
    QRandomGenerator rng(12345);
    for (int i = 0; i < kRandomInputs; ++i)
        AddRow(QStringLiteral("random/%1").arg(i), RandomBytes(rng, kSmall));
    for (int i = 0; i < kRandomInputs / 2; ++i) {
        const QByteArray& p = prefixes[i % prefixes.size()];
        if (p.isEmpty())
            continue;
        QByteArray b(kSmall, '\0');
        for (char& c : b)
            c = p[rng.bounded(p.size())];
        AddRow(QStringLiteral("alphabet/%1/").arg(i) + seeds[i % seeds.size()].Name, b);
    }
    for (int i = 0; i < kRandomInputs; ++i) {
        QByteArray b = prefixes[i % prefixes.size()];
        if (b.isEmpty())
            continue;
        const int changes = 1 + rng.bounded(8);
        for (int c = 0; c < changes; ++c)
            b[rng.bounded(b.size())] = static_cast<char>(rng.bounded(256));
        AddRow(QStringLiteral("mutated/%1/").arg(i) + seeds[i % seeds.size()].Name, b);
    }
}

void TestFuzzReplay::replay()
{
    QFETCH(QByteArray, input);
    // In a buffer of exactly its size, as libFuzzer hands it over, so that a
    // read past its end is seen by AddressSanitizer.
    const auto size = static_cast<std::size_t>(input.size());
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[std::max<std::size_t>(size, 1)]);
    std::copy(input.cbegin(), input.cend(), data.get());

    qstrncpy(gCurrentRow, QTest::currentDataTag(), sizeof gCurrentRow);
    const std::int64_t before = HeapLive();
    ResetHeapPeak();
    LLVMFuzzerTestOneInput(data.get(), size);
    const std::int64_t rise = HeapPeak() - before;
    gCurrentRow[0] = '\0';

    if (!kHeapCounted || input.size() > kSmall)
        return;
    if (rise > FLargestRise) {
        FLargestRise = rise;
        FLargestRiseRow = QString::fromUtf8(QTest::currentDataTag());
    }
    QVERIFY2(rise <= kHeapBound,
             qPrintable(QStringLiteral("a %1-byte input made %2 allocate %3 bytes at the peak of "
                                       "one call (bound %4)")
                            .arg(input.size())
                            .arg(QStringLiteral(KELVOR_REPLAY_TARGET))
                            .arg(rise)
                            .arg(kHeapBound)));
}

void TestFuzzReplay::cleanupTestCase()
{
    if (kHeapCounted)
        qInfo("%s: largest heap rise for an input of up to %lld bytes: %lld bytes (%s)",
              KELVOR_REPLAY_TARGET, static_cast<long long>(kSmall),
              static_cast<long long>(FLargestRise), qPrintable(FLargestRiseRow));
}

QTEST_MAIN(TestFuzzReplay)
#include "replay.moc"
