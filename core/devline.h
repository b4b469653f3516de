#pragma once
// Device text lines: the one form in which platform readings travel from the
// device panel to a seance, and the format of the history list and of text
// recordings.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kelvor {

// Product text of a device: its product string, or "Device VID=%.4X PID=%.4X".
QByteArray DeviceProductText(const QString& product, std::uint16_t vendorId,
                             std::uint16_t productId);
// Whether reports of a device with this product text are platform readings.
bool IsPlatformProductText(const QByteArray& productText);
// The same for a text as the device list shows it.
bool IsPlatformDeviceName(const QString& productText);
// "<product> -> Size [N] R XX  DD DD ... " (upper-case hex, trailing blank).
QByteArray BuildDeviceLine(const QByteArray& productText, std::uint8_t reportId,
                           const std::uint8_t* data, int size);

// The value of a hex digit of either case; -1 for any other character.
inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The characters of the hex dump after the first "] R ", controls dropped.
QByteArray HexLineToText(const QByteArray& ALine);
// Picks W, X, Y out of decoded text; ASummary is empty exactly when the text
// yields no reading (the outputs are then meaningless).
void ParseZazoValues(const QByteArray& AText, qint32& W, qint32& X, qint32& Y, QString& ASummary);
// The same decision without building the summary (the per-report hot path).
bool ParseZazoReading(const char* text, qsizetype size, qint32& W, qint32& X, qint32& Y);
// Whole chain for one line: true with W, X, Y when the line yields a reading.
bool DecodeDeviceLine(const QByteArray& ALine, qint32& W, qint32& X, qint32& Y);

} // namespace kelvor
