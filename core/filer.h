#pragma once
// Tagged value encoding of procedure files: a flat sequence of values, each a
// type byte and its payload, little-endian, no header.
#include "base/datetime.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

namespace kelvor {

enum TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};

// The 10-byte x87 double-extended form: bytes 0-7 significand with explicit
// integer bit, bytes 8-9 exponent (bias 16383) and sign. Done at bit level so
// the result does not depend on the compiler's long double.
using TExtended80 = std::array<std::uint8_t, 10>;
TExtended80 DoubleToExtended(double value);      // exact
double ExtendedToDouble(const TExtended80& ext); // rounds to nearest, ties to even

// Buffered writer. Bytes reach the stream when the buffer is full, on
// FlushBuffer and on destruction. A stream that does not take the bytes ends
// the writing with EWriteError.
class TWriter {
public:
    TWriter(QIODevice* AStream, int ABufSize);
    ~TWriter() noexcept(false);
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void WriteValue(TValueType AValue);
    void WriteInteger(qint32 Value);
    void WriteString(const QString& Value);
    void WriteFloat(double Value);
    void WriteDate(TDateTime Value);
    void WriteBoolean(bool Value);
    void FlushBuffer();

private:
    void Write(const void* data, int size);

    QIODevice* FStream;
    QByteArray FBuffer;
    int FBufPos = 0;
};

// Buffered reader. Errors raise EReadError with "Stream read error" (not
// enough bytes left) or "Invalid property value" (a tag the operation does not
// accept). Nothing is allocated beyond what the stream still holds.
class TReader {
public:
    TReader(QIODevice* AStream, int ABufSize);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    TValueType ReadValue();
    TValueType NextValue();
    qint32 ReadInteger();
    qint64 ReadInt64();
    double ReadFloat();
    TDateTime ReadDate();
    bool ReadBoolean();
    QString ReadString();
    // Stream offset of the next unread byte.
    qint64 Position() const;

private:
    void Read(void* data, qint64 size);
    void ReadBuffer();
    qint64 IntegerPayload(TValueType t);
    void CheckAvailable(qint64 size) const;

    QIODevice* FStream;
    QByteArray FBuffer;
    qint64 FBufPos = 0;
    qint64 FBufEnd = 0;
};

} // namespace kelvor
