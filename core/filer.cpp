#include "filer.h"

#include "base/errors.h"
#include "base/cp1251.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>

namespace kelvor {

namespace {

// The reader is often given the whole file size as its buffer size; beyond
// this a bigger buffer only costs memory.
constexpr qint64 kMaxReaderBuffer = 64 * 1024;

[[noreturn]] void ReadError()
{
    throw EReadError(SReadError);
}
[[noreturn]] void InvalidValue()
{
    throw EReadError(SInvalidPropertyValue);
}

template <typename T> void PutLE(std::uint8_t* p, T v)
{
    qToLittleEndian(v, p);
}

} // namespace

// ---------------------------------------------------------------------------
// TWriter

TWriter::TWriter(QIODevice* AStream, int ABufSize)
    : FStream(AStream), FBuffer(std::max(ABufSize, 1), Qt::Uninitialized)
{
}

TWriter::~TWriter() noexcept(false)
{
    if (std::uncaught_exceptions() > 0) {
        // Already leaving because of another error: keep what can be kept,
        // a second exception here would end the program.
        try {
            FlushBuffer();
        } catch (...) {
        }
        return;
    }
    FlushBuffer();
}

void TWriter::FlushBuffer()
{
    if (FBufPos == 0)
        return;
    const int n = FBufPos;
    // Dropped even on failure: the destructor must not report the same bytes again.
    FBufPos = 0;
    if (!FStream || FStream->write(FBuffer.constData(), n) != n)
        throw EWriteError(SWriteError);
}

void TWriter::Write(const void* data, int size)
{
    const int cap = static_cast<int>(FBuffer.size());
    if (size <= cap - FBufPos) {
        std::memcpy(FBuffer.data() + FBufPos, data, size);
        FBufPos += size;
        return;
    }
    auto src = static_cast<const char*>(data);
    const int head = cap - FBufPos;
    std::memcpy(FBuffer.data() + FBufPos, src, head);
    FBufPos = cap;
    src += head;
    size -= head;
    FlushBuffer();
    if (size >= cap) {
        if (FStream->write(src, size) != size)
            throw EWriteError(SWriteError);
        return;
    }
    std::memcpy(FBuffer.data(), src, size);
    FBufPos = size;
}

void TWriter::WriteValue(TValueType AValue)
{
    const std::uint8_t b = AValue;
    Write(&b, 1);
}

void TWriter::WriteInteger(qint32 Value)
{
    std::uint8_t buf[5];
    int n;
    if (Value >= -128 && Value <= 127) {
        buf[0] = vaInt8;
        buf[1] = static_cast<std::uint8_t>(Value);
        n = 2;
    } else if (Value >= -32768 && Value <= 32767) {
        buf[0] = vaInt16;
        PutLE(buf + 1, static_cast<qint16>(Value));
        n = 3;
    } else {
        buf[0] = vaInt32;
        PutLE(buf + 1, Value);
        n = 5;
    }
    Write(buf, n);
}

void TWriter::WriteString(const QString& Value)
{
    const qsizetype units = Value.size();
    if (units > std::numeric_limits<qint32>::max())
        throw EWriteError(SWriteError); // the length field cannot hold it
    // Texts may pass the int range of Write.
    const auto writeLong = [this](const char* p, qint64 left) {
        while (left > 0) {
            const int part = static_cast<int>(std::min<qint64>(left, 1 << 30));
            Write(p, part);
            p += part;
            left -= part;
        }
    };
    // A lone surrogate has no UTF-8 form; UTF-16 keeps the text as it is.
    if (units > 0 && Value.isValidUtf16()) {
        const QByteArray utf8 = Value.toUtf8();
        const qsizetype b = utf8.size();
        if (b < 2 * units && b <= std::numeric_limits<qint32>::max()) {
            const bool ascii = std::none_of(utf8.cbegin(), utf8.cend(),
                                            [](char c) { return static_cast<signed char>(c) < 0; });
            std::uint8_t head[5];
            int headSize = 5;
            if (!ascii) {
                head[0] = vaUTF8String;
                PutLE(head + 1, static_cast<qint32>(b));
            } else if (b <= 255) {
                head[0] = vaString;
                head[1] = static_cast<std::uint8_t>(b);
                headSize = 2;
            } else {
                head[0] = vaLString;
                PutLE(head + 1, static_cast<qint32>(b));
            }
            Write(head, headSize);
            writeLong(utf8.constData(), b);
            return;
        }
    }
    std::uint8_t head[5];
    head[0] = vaWString;
    PutLE(head + 1, static_cast<qint32>(units));
    Write(head, 5);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        writeLong(reinterpret_cast<const char*>(Value.utf16()), 2 * qint64(units));
    } else {
        for (const QChar c : Value) {
            std::uint8_t le[2];
            PutLE(le, c.unicode());
            Write(le, 2);
        }
    }
}

void TWriter::WriteFloat(double Value)
{
    std::uint8_t buf[11];
    buf[0] = vaExtended;
    const TExtended80 ext = DoubleToExtended(Value);
    std::memcpy(buf + 1, ext.data(), ext.size());
    Write(buf, sizeof buf);
}

void TWriter::WriteDate(TDateTime Value)
{
    std::uint8_t buf[9];
    buf[0] = vaDate;
    PutLE(buf + 1, std::bit_cast<quint64>(Value));
    Write(buf, sizeof buf);
}

void TWriter::WriteBoolean(bool Value)
{
    WriteValue(Value ? vaTrue : vaFalse);
}

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(QIODevice* AStream, int ABufSize)
    : FStream(AStream),
      FBuffer(static_cast<qsizetype>(std::clamp<qint64>(ABufSize, 1, kMaxReaderBuffer)),
              Qt::Uninitialized)
{
}

TReader::~TReader()
{
    // Give back what was read ahead, so the stream continues after the last value.
    if (FStream && FBufPos < FBufEnd && !FStream->isSequential())
        FStream->seek(Position());
}

qint64 TReader::Position() const
{
    return FStream->pos() - (FBufEnd - FBufPos);
}

void TReader::CheckAvailable(qint64 size) const
{
    // Counts what is buffered plus what the stream still holds, so a damaged
    // length is refused before anything is allocated for it.
    if (size < 0 || size > (FBufEnd - FBufPos) + FStream->bytesAvailable())
        ReadError();
}

void TReader::ReadBuffer()
{
    FBufPos = 0;
    FBufEnd = 0;
    const qint64 n = FStream->read(FBuffer.data(), FBuffer.size());
    if (n <= 0)
        ReadError();
    FBufEnd = n;
}

void TReader::Read(void* data, qint64 size)
{
    if (size <= FBufEnd - FBufPos) {
        std::memcpy(data, FBuffer.constData() + FBufPos, size);
        FBufPos += size;
        return;
    }
    CheckAvailable(size);
    auto dst = static_cast<char*>(data);
    const qint64 head = FBufEnd - FBufPos;
    std::memcpy(dst, FBuffer.constData() + FBufPos, head);
    FBufPos = FBufEnd;
    dst += head;
    size -= head;
    if (size >= FBuffer.size()) {
        // Large payloads go straight into their destination.
        while (size > 0) {
            const qint64 n = FStream->read(dst, size);
            if (n <= 0)
                ReadError();
            dst += n;
            size -= n;
        }
        return;
    }
    while (size > 0) {
        ReadBuffer();
        const qint64 part = std::min(size, FBufEnd);
        std::memcpy(dst, FBuffer.constData(), part);
        FBufPos = part;
        dst += part;
        size -= part;
    }
}

TValueType TReader::ReadValue()
{
    if (FBufPos == FBufEnd)
        ReadBuffer();
    return static_cast<TValueType>(static_cast<std::uint8_t>(FBuffer.constData()[FBufPos++]));
}

TValueType TReader::NextValue()
{
    if (FBufPos == FBufEnd)
        ReadBuffer();
    return static_cast<TValueType>(static_cast<std::uint8_t>(FBuffer.constData()[FBufPos]));
}

qint64 TReader::IntegerPayload(TValueType t)
{
    std::uint8_t b[8];
    switch (t) {
    case vaInt8:
        Read(b, 1);
        return static_cast<qint8>(b[0]);
    case vaInt16:
        Read(b, 2);
        return qFromLittleEndian<qint16>(b);
    case vaInt32:
        Read(b, 4);
        return qFromLittleEndian<qint32>(b);
    case vaInt64:
        Read(b, 8);
        return qFromLittleEndian<qint64>(b);
    default:
        InvalidValue();
    }
}

qint32 TReader::ReadInteger()
{
    const TValueType t = ReadValue();
    if (t == vaInt64)
        InvalidValue();
    return static_cast<qint32>(IntegerPayload(t));
}

qint64 TReader::ReadInt64()
{
    return IntegerPayload(ReadValue());
}

double TReader::ReadFloat()
{
    const TValueType t = ReadValue();
    if (t == vaExtended) {
        TExtended80 ext;
        Read(ext.data(), ext.size());
        return ExtendedToDouble(ext);
    }
    if (t == vaDouble) {
        std::uint8_t b[8];
        Read(b, 8);
        return std::bit_cast<double>(qFromLittleEndian<quint64>(b));
    }
    return static_cast<double>(IntegerPayload(t));
}

TDateTime TReader::ReadDate()
{
    const TValueType t = ReadValue();
    if (t == vaDate) {
        std::uint8_t b[8];
        Read(b, 8);
        return std::bit_cast<double>(qFromLittleEndian<quint64>(b));
    }
    return static_cast<double>(IntegerPayload(t));
}

bool TReader::ReadBoolean()
{
    switch (ReadValue()) {
    case vaFalse:
        return false;
    case vaTrue:
        return true;
    default:
        InvalidValue();
    }
}

QString TReader::ReadString()
{
    const TValueType t = ReadValue();
    switch (t) {
    case vaString: {
        std::uint8_t len;
        Read(&len, 1);
        char text[255];
        Read(text, len);
        return Cp1251ToUnicode(QByteArrayView(text, len));
    }
    case vaLString:
    case vaUTF8String: {
        std::uint8_t b[4];
        Read(b, 4);
        const qint32 len = qFromLittleEndian<qint32>(b);
        CheckAvailable(len);
        QByteArray bytes(len, Qt::Uninitialized);
        Read(bytes.data(), len);
        return t == vaLString ? Cp1251ToUnicode(bytes) : QString::fromUtf8(bytes);
    }
    case vaWString: {
        std::uint8_t b[4];
        Read(b, 4);
        const qint32 len = qFromLittleEndian<qint32>(b);
        CheckAvailable(2 * qint64(len));
        QString text(len, Qt::Uninitialized);
        Read(text.data(), 2 * qint64(len));
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
            for (QChar& c : text)
                c = QChar(qFromLittleEndian(c.unicode()));
        }
        return text;
    }
    default:
        InvalidValue();
    }
}

} // namespace kelvor
