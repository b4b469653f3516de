// 80-bit x87 double-extended <-> IEEE 754 double, done on the bits so that it
// gives the same result whatever the compiler's long double is.
#include "filer.h"

#include <bit>
#include <cstdint>

namespace kelvor {

namespace {

constexpr std::uint64_t kDoubleFracMask = (std::uint64_t(1) << 52) - 1;
constexpr std::uint64_t kDoubleQuietBit = std::uint64_t(1) << 51;
constexpr std::uint64_t kDoubleSignBit = std::uint64_t(1) << 63;
constexpr std::uint64_t kDoubleInf = std::uint64_t(0x7FF) << 52;
constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;
constexpr int kExtBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr unsigned kExtMaxExp = 0x7FFF;

TExtended80 Pack(std::uint64_t significand, unsigned signExp)
{
    TExtended80 out{};
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
    out[8] = static_cast<std::uint8_t>(signExp);
    out[9] = static_cast<std::uint8_t>(signExp >> 8);
    return out;
}

// Rounds q + rem / 2^shift to the nearest integer, ties to even; rem < 2^shift.
std::uint64_t RoundHalfEven(std::uint64_t q, std::uint64_t rem, int shift)
{
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (rem > half || (rem == half && (q & 1)))
        ++q;
    return q;
}

} // namespace

TExtended80 DoubleToExtended(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const unsigned sign = (bits & kDoubleSignBit) ? 0x8000u : 0u;
    const unsigned exp = static_cast<unsigned>(bits >> 52) & 0x7FF;
    const std::uint64_t frac = bits & kDoubleFracMask;

    if (exp == 0x7FF) // inf keeps a zero fraction, a NaN keeps its payload and quiet bit
        return Pack(kIntegerBit | (frac << 11), sign | kExtMaxExp);
    if (exp == 0) {
        if (frac == 0)
            return Pack(0, sign);
        // A double subnormal is a normal number in the wider exponent range.
        const int shift = std::countl_zero(frac);
        const unsigned e = static_cast<unsigned>(kExtBias - kDoubleBias + 1 + 11 - shift);
        return Pack(frac << shift, sign | e);
    }
    return Pack(kIntegerBit | (frac << 11), sign | (exp - kDoubleBias + kExtBias));
}

double ExtendedToDouble(const TExtended80& ext)
{
    std::uint64_t sig = 0;
    for (int i = 7; i >= 0; --i)
        sig = (sig << 8) | ext[i];
    const unsigned signExp = ext[8] | (unsigned(ext[9]) << 8);
    const std::uint64_t sign = (signExp & 0x8000u) ? kDoubleSignBit : 0;
    const unsigned exp = signExp & kExtMaxExp;

    if (exp == kExtMaxExp) {
        const std::uint64_t frac = sig & ~kIntegerBit;
        if (frac == 0)
            return std::bit_cast<double>(sign | kDoubleInf);
        std::uint64_t payload = (frac >> 11) & kDoubleFracMask;
        if (payload == 0) // payload only in the dropped low bits: still a NaN
            payload = kDoubleQuietBit;
        return std::bit_cast<double>(sign | kDoubleInf | payload);
    }
    if (sig == 0)
        return std::bit_cast<double>(sign);

    // Denormals, pseudo-denormals and unnormals are taken by their value:
    // sig * 2^(e - 63) with the exponent field 0 meaning 1.
    const int lz = std::countl_zero(sig);
    sig <<= lz;
    // The value is now sig * 2^(x - 63) with bit 63 of sig set.
    const int x = (exp == 0 ? 1 : int(exp)) - kExtBias - lz;

    if (x > kDoubleBias)
        return std::bit_cast<double>(sign | kDoubleInf);
    if (x >= 1 - kDoubleBias) {
        const std::uint64_t mant = RoundHalfEven(sig >> 11, sig & 0x7FF, 11);
        // mant is in [2^52, 2^53]; adding it to the exponent lets a carry from
        // rounding move into the exponent, up to infinity.
        const std::uint64_t biased = std::uint64_t(x + kDoubleBias - 1) << 52;
        return std::bit_cast<double>(sign | (biased + mant));
    }
    // Subnormal result: units of 2^-1074, rounded once from the full significand.
    const int shift = 11 + (1 - kDoubleBias - x);
    if (shift > 64)
        return std::bit_cast<double>(sign);
    if (shift == 64) // bit 63 is the half unit: above it rounds up, a tie to zero
        return std::bit_cast<double>(sign | (sig > kIntegerBit ? 1 : 0));
    const std::uint64_t rem = sig & ((std::uint64_t(1) << shift) - 1);
    return std::bit_cast<double>(sign | RoundHalfEven(sig >> shift, rem, shift));
}

} // namespace kelvor
