#include "verinfo.h"

#include "versionblock.h"

#include "base/datetime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace kelvor {

namespace {

std::uint32_t Get16(const unsigned char* p)
{
    return p[0] | (std::uint32_t(p[1]) << 8);
}
std::uint32_t Get32(const unsigned char* p)
{
    return Get16(p) | (Get16(p + 2) << 16);
}

enum class TFound { None, Damaged, Valid };

// Looks through the file for a block with a sound header and checksum. A
// magic followed by nonsense (the reader's own constant) is passed over; a
// sound header with a wrong checksum or cut short is a damaged block.
TFound FindBlock(const unsigned char* data, qint64 size, QByteArray& payload)
{
    using verblock::kHeaderSize;
    using verblock::kMagic;
    TFound found = TFound::None;
    const unsigned char* end = data + size;
    const std::boyer_moore_horspool_searcher searcher(kMagic.begin(), kMagic.end());
    for (const unsigned char* p = data;;) {
        p = std::search(p, end, searcher);
        if (p == end)
            break;
        if (end - p >= qint64(kHeaderSize)) {
            const std::uint32_t length = Get32(p + kMagic.size());
            const std::uint32_t complement = Get32(p + kMagic.size() + 4);
            const std::uint32_t sum = Get32(p + kMagic.size() + 8);
            const unsigned char* body = p + kHeaderSize;
            if (length > 0 && complement == ~length) {
                if (length <= std::uint64_t(end - body) && verblock::Fnv1a(body, length) == sum) {
                    payload = QByteArray(reinterpret_cast<const char*>(body), length);
                    return TFound::Valid;
                }
                found = TFound::Damaged;
            }
        }
        ++p;
    }
    return found;
}

QString Hex4(std::uint16_t v)
{
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0'));
}

// The records of a payload, each as (tag, data); false when they overrun it.
bool ForEachRecord(const QByteArray& payload,
                   const std::function<void(std::uint16_t, QByteArrayView)>& visit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(payload.constData());
    qsizetype pos = 0;
    while (pos < payload.size()) {
        if (payload.size() - pos < 6)
            return false;
        const auto tag = static_cast<std::uint16_t>(Get16(p + pos));
        const std::uint32_t size = Get32(p + pos + 2);
        pos += 6;
        if (size > std::uint64_t(payload.size() - pos))
            return false;
        visit(tag, QByteArrayView(payload).sliced(pos, size));
        pos += size;
    }
    return true;
}

} // namespace

QString VerInfoKeyName(TVerInfoKey key)
{
    switch (key) {
    case vikCompanyName:
        return QStringLiteral("CompanyName");
    case vikDescription:
        return QStringLiteral("FileDescription");
    case vikVersion:
        return QStringLiteral("FileVersion");
    case vikInternalName:
        return QStringLiteral("InternalName");
    case vikLegalCopyright:
        return QStringLiteral("LegalCopyright");
    case vikLegalTrademarks:
        return QStringLiteral("LegalTrademarks");
    case vikOriginalFilename:
        return QStringLiteral("OriginalFilename");
    case vikProductName:
        return QStringLiteral("ProductName");
    case vikProductVersion:
        return QStringLiteral("ProductVersion");
    case vikComments:
        return QStringLiteral("Comments");
    case vikDateBuild:
        return QStringLiteral("DateBuild");
    }
    return QString();
}

TRFileInfo::TRFileInfo(const QString& AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        Fail(QStringLiteral("File ") + AFileName + QStringLiteral(" not found"));
    FFileName = AFileName;
    ReadBlock();

    const std::optional<QByteArray> translation =
        QueryValue(QStringLiteral("\\VarFileInfo\\Translation"));
    if (!translation || translation->size() < 4)
        Fail(QStringLiteral("Cannot obtain language"));
    const auto* t = reinterpret_cast<const unsigned char*>(translation->constData());
    FTable = TTranslation{static_cast<std::uint16_t>(Get16(t)),
                          static_cast<std::uint16_t>(Get16(t + 2))};

    const std::optional<QByteArray> fixed = QueryValue(QStringLiteral("\\"));
    if (!fixed || fixed->size() < qsizetype(verblock::kFixedSize))
        Fail(QStringLiteral("Cannot obtain fixed file info"));
    FFileInfo = fixed;

    const auto* f = reinterpret_cast<const unsigned char*>(fixed->constData());
    const std::uint32_t flags = Get32(f + 28) & Get32(f + 24);
    if (flags & verblock::ffPreRelease)
        FMaskFile |= 1u << fmiPreRelease;
    if (flags & verblock::ffPrivateBuild)
        FMaskFile |= 1u << fmiPrivateBuild;
    if (flags & verblock::ffSpecialBuild)
        FMaskFile |= 1u << fmiSpecialBuild;
    if (flags & verblock::ffDebug)
        FMaskFile |= 1u << fmiDebug;
}

void TRFileInfo::Fail(const QString& msg)
{
    FError = true;
    throw EVerInfo(msg);
}

void TRFileInfo::ReadBlock()
{
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot obtain size of version info"));
    const qint64 size = file.size();
    TFound found = TFound::None;
    if (size > 0) {
        if (const uchar* mapped = file.map(0, size)) {
            found = FindBlock(mapped, size, FBuffer);
            file.unmap(const_cast<uchar*>(mapped));
        } else {
            const QByteArray all = file.readAll();
            found = FindBlock(reinterpret_cast<const unsigned char*>(all.constData()), all.size(),
                              FBuffer);
        }
    }
    if (found == TFound::None)
        Fail(QStringLiteral("Cannot obtain size of version info"));
    if (found == TFound::Damaged)
        Fail(QStringLiteral("Cannot obtain version info"));
    FSize = static_cast<std::int32_t>(FBuffer.size());
    if (!ForEachRecord(FBuffer, [](std::uint16_t, QByteArrayView) {}))
        Fail(QStringLiteral("Cannot obtain version info"));
}

std::optional<QByteArray> TRFileInfo::QueryValue(const QString& APath) const
{
    std::optional<QByteArray> result;
    std::uint16_t wanted = 0;
    QString name;
    if (APath == QLatin1String("\\")) {
        wanted = verblock::rtFixed;
    } else if (APath.compare(QLatin1String("\\VarFileInfo\\Translation"), Qt::CaseInsensitive) ==
               0) {
        wanted = verblock::rtTranslation;
    } else {
        const QString prefix = QStringLiteral("\\StringFileInfo\\");
        if (!FTable || !APath.startsWith(prefix, Qt::CaseInsensitive))
            return result;
        const QString rest = APath.mid(prefix.size());
        const QString table = Hex4(FTable->Language) + Hex4(FTable->CodePage);
        if (!rest.startsWith(table + QLatin1Char('\\'), Qt::CaseInsensitive))
            return result;
        name = rest.mid(table.size() + 1);
        wanted = verblock::rtString;
    }
    ForEachRecord(FBuffer, [&](std::uint16_t tag, QByteArrayView data) {
        if (result || tag != wanted)
            return;
        if (tag != verblock::rtString) {
            result = data.toByteArray();
            return;
        }
        const qsizetype zero = data.indexOf('\0');
        if (zero < 0)
            return;
        if (QString::fromUtf8(data.first(zero)).compare(name, Qt::CaseInsensitive) == 0)
            result = data.sliced(zero + 1).toByteArray();
    });
    return result;
}

QString TRFileInfo::FileVersion() const
{
    if (!FFileInfo)
        return QString();
    const auto* f = reinterpret_cast<const unsigned char*>(FFileInfo->constData());
    const std::uint32_t ms = Get32(f + 8);
    const std::uint32_t ls = Get32(f + 12);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ms >> 16)
        .arg(ms & 0xFFFF)
        .arg(ls >> 16)
        .arg(ls & 0xFFFF);
}

QString TRFileInfo::GetFileInfo(TVerInfoKey AVerKey) const
{
    if (!FTable)
        return QString();
    const QString path =
        QStringLiteral("\\StringFileInfo\\%1%2\\%3")
            .arg(Hex4(FTable->Language), Hex4(FTable->CodePage), VerInfoKeyName(AVerKey));
    const std::optional<QByteArray> value = QueryValue(path);
    return value ? QString::fromUtf8(*value) : QString();
}

QString GetVersionTextOf(const QString& AFileName, bool AWithDate)
{
    QString result;
    if (AFileName.isEmpty())
        return result;
    try {
        const TRFileInfo info(AFileName);
        result = info.FileVersion();
        if (AWithDate) {
            QString date = info.GetFileInfo(vikDateBuild);
            if (date.isEmpty())
                date = DateText(QFileInfo(AFileName).lastModified().date());
            result += QStringLiteral(" (") + date + QLatin1Char(')');
        }
    } catch (...) {
        // A missing or damaged version block leaves the text as it was.
    }
    return result;
}

QString GetVersionText(bool AWithDate)
{
    if (!QCoreApplication::instance())
        return QString();
    return GetVersionTextOf(QCoreApplication::applicationFilePath(), AWithDate);
}

} // namespace kelvor
