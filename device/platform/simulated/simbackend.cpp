#include "simbackend.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kelvor {

using TClock = std::chrono::steady_clock;

struct TSimulatedHidBackend::TState {
    int Id = 0;
    TSimulatedDeviceSpec BlockLayout;
    QByteArray Path;

    std::mutex Mutex;
    std::condition_variable Cond;
    bool Plugged = true;
    int Connection = 1; // a new number every time it is plugged in
    bool Exhausted = false;
    bool Scheduled = false;
    TClock::time_point NextDue;
    int PendingErrors = 0;
    quint32 ErrorCode = EIO;
    int FailedProductQueries = 0;
    quint64 Sent = 0;
    int Readers = 0;

    QByteArray Instance() const { return Path + ':' + QByteArray::number(Connection); }
};

namespace {

class TSimulatedReader : public THidReader {
public:
    explicit TSimulatedReader(std::shared_ptr<TSimulatedHidBackend::TState> s)
        : FState(std::move(s)), FConnection(FState->Connection)
    {
        ++FState->Readers;
    }
    ~TSimulatedReader() override
    {
        std::lock_guard lk(FState->Mutex);
        --FState->Readers;
    }

    int Read(quint8* buffer, int length, int timeoutMs, quint32& error) override
    {
        auto& s = *FState;
        std::unique_lock lk(s.Mutex);
        const auto deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        const bool paced = s.BlockLayout.Rate > 0;
        const auto period = paced ? std::chrono::duration_cast<TClock::duration>(
                                        std::chrono::duration<double>(1.0 / s.BlockLayout.Rate))
                                  : TClock::duration::zero();
        for (;;) {
            if (!s.Plugged || s.Connection != FConnection) {
                error = ENODEV;
                return -1;
            }
            if (s.PendingErrors > 0) {
                --s.PendingErrors;
                error = s.ErrorCode;
                return -1;
            }
            const auto now = TClock::now();
            TClock::time_point wake = deadline;
            if (s.BlockLayout.Source && !s.Exhausted) {
                bool due = !paced;
                if (paced) {
                    if (!s.Scheduled) {
                        s.Scheduled = true;
                        s.NextDue = now;
                    }
                    // Like the system's input buffer, at most 64 reports wait
                    // for a reader that fell behind; older ones are lost.
                    s.NextDue = std::max(s.NextDue, now - 64 * period);
                    due = now >= s.NextDue;
                    wake = std::min(wake, s.NextDue);
                }
                if (due) {
                    std::optional<TSimReport> r = s.BlockLayout.Source->Next();
                    if (!r) {
                        s.Exhausted = true;
                        continue;
                    }
                    s.NextDue += period;
                    ++s.Sent;
                    return Store(*r, s.BlockLayout.InputReportLength, buffer, length);
                }
            }
            if (now >= deadline)
                return 0;
            s.Cond.wait_until(lk, wake);
        }
    }

    static int Store(const TSimReport& r, int reportLength, quint8* buffer, int length)
    {
        if (length <= 0)
            return 0;
        if (reportLength <= 0)
            reportLength = static_cast<int>(r.Data.size()) + 1;
        const int n = std::min(length, reportLength);
        std::memset(buffer, 0, static_cast<size_t>(n));
        buffer[0] = r.ReportId;
        std::memcpy(buffer + 1, r.Data.constData(),
                    static_cast<size_t>(std::min<qsizetype>(r.Data.size(), n - 1)));
        return n;
    }

private:
    std::shared_ptr<TSimulatedHidBackend::TState> FState;
    int FConnection;
};

} // namespace

bool ParseSimulatedPlatformConfig(const QString& text, TSimulatedPlatformConfig& config,
                                  QString& error)
{
    config = TSimulatedPlatformConfig();
    const QStringList parts = text.split(QLatin1Char(','));
    const QString source = parts.value(0).trimmed();
    if (source.isEmpty()) {
        error = QStringLiteral("no source: \"synthetic\" or a recording file");
        return false;
    }
    if (source.compare(QLatin1String("synthetic"), Qt::CaseInsensitive) == 0) {
        config.Synthetic = true;
    } else {
        config.Synthetic = false;
        config.FileName = source;
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = eq < 0 ? QString() : part.mid(eq + 1).trimmed();
        bool ok = eq > 0;
        if (key == QLatin1String("rate")) {
            const double v = value.toDouble(&ok);
            ok = ok && v >= 0 && v <= 1e6;
            config.Rate = v;
        } else if (key == QLatin1String("seed")) {
            config.Seed = value.toUInt(&ok);
        } else if (key == QLatin1String("loop")) {
            const int v = value.toInt(&ok);
            ok = ok && (v == 0 || v == 1);
            config.Loop = v == 1;
        } else if (key == QLatin1String("replug")) {
            config.ReplugSeconds = value.toInt(&ok);
            ok = ok && config.ReplugSeconds > 0;
        } else if (key == QLatin1String("errors")) {
            config.ErrorSeconds = value.toInt(&ok);
            ok = ok && config.ErrorSeconds > 0;
        } else {
            error = QStringLiteral("unknown option \"%1\" (rate, seed, loop, replug, errors)")
                        .arg(part);
            return false;
        }
        if (!ok) {
            error = QStringLiteral("bad value in \"%1\"").arg(part);
            return false;
        }
    }
    return true;
}

TSimulatedHidBackend::TSimulatedHidBackend() = default;

TSimulatedHidBackend::~TSimulatedHidBackend() = default;

std::unique_ptr<TSimulatedHidBackend>
TSimulatedHidBackend::FromConfig(const TSimulatedPlatformConfig& config, QString& error)
{
    auto backend = std::make_unique<TSimulatedHidBackend>();
    TSimulatedDeviceSpec conf;
    conf.Rate = config.Rate;
    if (config.Synthetic) {
        const quint32 seed =
            config.Seed != 0 ? config.Seed : QRandomGenerator::global()->generate();
        conf.Source = std::make_shared<TSyntheticSway>(seed, config.Rate);
    } else {
        auto reports = LoadRecording(config.FileName, error);
        if (!reports)
            return backend;
        int longest = 0;
        for (const TSimReport& r : std::as_const(*reports))
            longest = std::max(longest, static_cast<int>(r.Data.size()) + 1);
        conf.InputReportLength = static_cast<quint16>(std::min(longest, 4097));
        conf.Source = std::make_shared<TRecordingReplay>(std::move(*reports), config.Loop);
    }
    const int id = backend->AddDevice(conf);
    if (config.ReplugSeconds > 0)
        backend->StartReplugCycle(id, config.ReplugSeconds);
    if (config.ErrorSeconds > 0)
        backend->StartErrorCycle(id, config.ErrorSeconds);
    return backend;
}

std::shared_ptr<TSimulatedHidBackend::TState> TSimulatedHidBackend::Find(int id) const
{
    std::lock_guard lk(FMutex);
    const auto it = FDevices.find(id);
    return it == FDevices.end() ? nullptr : it->second;
}

std::shared_ptr<TSimulatedHidBackend::TState>
TSimulatedHidBackend::FindPath(const QByteArray& path) const
{
    std::lock_guard lk(FMutex);
    for (const auto& [id, s] : FDevices)
        if (s->Path == path)
            return s;
    return nullptr;
}

int TSimulatedHidBackend::AddDevice(const TSimulatedDeviceSpec& conf)
{
    auto s = std::make_shared<TState>();
    {
        std::lock_guard lk(FMutex);
        s->Id = FNextId++;
        s->BlockLayout = conf;
        s->Path = "sim:" + QByteArray::number(s->Id);
        FDevices[s->Id] = s;
    }
    NotifyChange();
    return s->Id;
}

void TSimulatedHidBackend::Unplug(int id)
{
    auto s = Find(id);
    if (!s)
        return;
    {
        std::lock_guard lk(s->Mutex);
        if (!s->Plugged)
            return;
        s->Plugged = false;
    }
    s->Cond.notify_all();
    NotifyChange();
}

void TSimulatedHidBackend::Plug(int id)
{
    auto s = Find(id);
    if (!s)
        return;
    {
        std::lock_guard lk(s->Mutex);
        if (s->Plugged)
            return;
        s->Plugged = true;
        ++s->Connection;
        s->Scheduled = false;
    }
    NotifyChange();
}

bool TSimulatedHidBackend::IsPlugged(int id) const
{
    auto s = Find(id);
    if (!s)
        return false;
    std::lock_guard lk(s->Mutex);
    return s->Plugged;
}

void TSimulatedHidBackend::InjectReadErrors(int id, int count, quint32 code)
{
    if (auto s = Find(id)) {
        {
            std::lock_guard lk(s->Mutex);
            s->PendingErrors += count;
            s->ErrorCode = code;
        }
        s->Cond.notify_all();
    }
}

void TSimulatedHidBackend::FailProductQueries(int id, int count)
{
    if (auto s = Find(id)) {
        std::lock_guard lk(s->Mutex);
        s->FailedProductQueries = count;
    }
}

quint64 TSimulatedHidBackend::ReportsSent(int id) const
{
    auto s = Find(id);
    if (!s)
        return 0;
    std::lock_guard lk(s->Mutex);
    return s->Sent;
}

int TSimulatedHidBackend::OpenReaders(int id) const
{
    auto s = Find(id);
    if (!s)
        return 0;
    std::lock_guard lk(s->Mutex);
    return s->Readers;
}

void TSimulatedHidBackend::StartReplugCycle(int id, int seconds)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] {
        Unplug(id);
        QTimer::singleShot(1000, this, [this, id] { Plug(id); });
    });
    timer->start(seconds * 1000);
}

void TSimulatedHidBackend::StartErrorCycle(int id, int seconds)
{
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { InjectReadErrors(id, 1, EIO); });
    timer->start(seconds * 1000);
}

QList<THidDeviceInfo> TSimulatedHidBackend::Enumerate()
{
    QList<THidDeviceInfo> out;
    std::lock_guard mapLock(FMutex);
    for (const auto& [id, s] : FDevices) {
        std::lock_guard lk(s->Mutex);
        if (!s->Plugged)
            continue;
        THidDeviceInfo info;
        info.Path = s->Path;
        info.Instance = s->Instance();
        info.Attributes = s->BlockLayout.Attributes;
        if (s->FailedProductQueries == 0)
            info.ProductName = s->BlockLayout.ProductName;
        info.InputReportLength = s->BlockLayout.InputReportLength;
        out.append(info);
    }
    return out;
}

bool TSimulatedHidBackend::CanOpenReadWrite(const THidDeviceInfo& info)
{
    auto s = FindPath(info.Path);
    if (!s)
        return false;
    std::lock_guard lk(s->Mutex);
    return s->Plugged && s->BlockLayout.ReadWriteAccess;
}

QString TSimulatedHidBackend::QueryProductString(const THidDeviceInfo& info)
{
    auto s = FindPath(info.Path);
    if (!s)
        return {};
    std::lock_guard lk(s->Mutex);
    if (s->FailedProductQueries > 0) {
        --s->FailedProductQueries;
        return {};
    }
    return s->Plugged ? s->BlockLayout.ProductName : QString();
}

std::unique_ptr<THidReader> TSimulatedHidBackend::OpenReader(const THidDeviceInfo& info,
                                                             quint32& error)
{
    auto s = FindPath(info.Path);
    if (!s) {
        error = ENOENT;
        return nullptr;
    }
    std::lock_guard lk(s->Mutex);
    if (!s->Plugged || s->Instance() != info.Instance) {
        error = ENOENT;
        return nullptr;
    }
    if (!s->BlockLayout.ReadWriteAccess) {
        error = EACCES;
        return nullptr;
    }
    return std::make_unique<TSimulatedReader>(s);
}

void TSimulatedHidBackend::Watch(std::function<void()> onChange)
{
    FOnChange = std::move(onChange);
}

void TSimulatedHidBackend::NotifyChange()
{
    // Like the system's notification: later, from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FOnChange)
                FOnChange();
        },
        Qt::QueuedConnection);
}

} // namespace kelvor
