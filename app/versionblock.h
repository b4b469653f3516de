#pragma once
// The version block that the build embeds into every executable (Linux
// executables carry no version resource of their own). Plain C++ so that a
// generated source can build the block at compile time.
//
// Layout, little-endian:
//   magic (16 bytes) | payload size (u32) | its complement (u32) |
//   FNV-1a of the payload (u32) | payload
// The complement tells a damaged block from a stray copy of the magic (the
// reader's own constant is one).
// The payload is a sequence of records: tag (u16), data size (u32), data.
//   tag 1: the fixed part, 13 × u32 (signature 0xFEEF04BD, structure version,
//          file version high and low, product version high and low, flags
//          mask, flags, target system, type, subtype, date high and low)
//   tag 2: translation, language (u16) and code page (u16)
//   tag 3: one string-table entry, name (UTF-8), a zero byte, value (UTF-8)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvor::verblock {

inline constexpr std::array<unsigned char, 16> kMagic = {'K', 'E', 'L', 'V', 'O', 'R', '-', 'V',
                                                         'E', 'R', 'I', 'N', 'F', 'O', 0,   1};
inline constexpr std::size_t kHeaderSize = 16 + 4 + 4 + 4;
inline constexpr std::size_t kFixedSize = 52;
inline constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;

enum TRecordTag : std::uint16_t { rtFixed = 1, rtTranslation = 2, rtString = 3 };

// File flags of the fixed part.
inline constexpr std::uint32_t ffDebug = 0x01;
inline constexpr std::uint32_t ffPreRelease = 0x02;
inline constexpr std::uint32_t ffPrivateBuild = 0x08;
inline constexpr std::uint32_t ffSpecialBuild = 0x20;
inline constexpr std::uint32_t ffMask = 0x3F;

struct TEntry {
    std::string_view Name;
    std::string_view Value;
};

struct TSpec {
    std::uint16_t FileVersion[4] = {0, 0, 0, 0};
    std::uint16_t ProductVersion[4] = {0, 0, 0, 0};
    std::uint32_t Flags = 0;
    std::uint16_t Language = 0x0419; // Russian
    std::uint16_t CodePage = 0x04B0; // Unicode
    bool WithFixed = true;
    bool WithTranslation = true;
    std::array<TEntry, 12> Strings{};
    std::size_t StringCount = 0;
};

constexpr std::uint32_t Fnv1a(const unsigned char* data, std::size_t size)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

// Writes the block into out (or only counts its bytes when out is null) and
// returns its size.
constexpr std::size_t WriteBlock(const TSpec& conf, unsigned char* out)
{
    std::size_t pos = 0;
    auto put8 = [&](unsigned v) {
        if (out)
            out[pos] = static_cast<unsigned char>(v & 0xFF);
        ++pos;
    };
    auto put16 = [&](unsigned v) {
        put8(v);
        put8(v >> 8);
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto record = [&](std::uint16_t tag, std::size_t size) {
        put16(tag);
        put32(static_cast<std::uint32_t>(size));
    };
    auto high = [](const std::uint16_t* v) { return (std::uint32_t(v[0]) << 16) | v[1]; };
    auto low = [](const std::uint16_t* v) { return (std::uint32_t(v[2]) << 16) | v[3]; };

    for (unsigned char c : kMagic)
        put8(c);
    const std::size_t sizePos = pos;
    put32(0);
    put32(0);
    put32(0);
    const std::size_t payload = pos;
    if (conf.WithFixed) {
        record(rtFixed, kFixedSize);
        const std::uint32_t fixed[13] = {kFixedSignature,
                                         0x00010000,
                                         high(conf.FileVersion),
                                         low(conf.FileVersion),
                                         high(conf.ProductVersion),
                                         low(conf.ProductVersion),
                                         ffMask,
                                         conf.Flags,
                                         0,
                                         1, // an application
                                         0,
                                         0,
                                         0};
        for (std::uint32_t v : fixed)
            put32(v);
    }
    if (conf.WithTranslation) {
        record(rtTranslation, 4);
        put16(conf.Language);
        put16(conf.CodePage);
    }
    for (std::size_t i = 0; i < conf.StringCount; ++i) {
        const TEntry& e = conf.Strings[i];
        record(rtString, e.Name.size() + 1 + e.Value.size());
        for (char c : e.Name)
            put8(static_cast<unsigned char>(c));
        put8(0);
        for (char c : e.Value)
            put8(static_cast<unsigned char>(c));
    }
    if (out) {
        const std::size_t end = pos;
        const std::uint32_t size = static_cast<std::uint32_t>(end - payload);
        const std::uint32_t sum = Fnv1a(out + payload, end - payload);
        pos = sizePos;
        put32(size);
        put32(~size);
        put32(sum);
        pos = end;
    }
    return pos;
}

constexpr std::size_t BlockSize(const TSpec& conf)
{
    return WriteBlock(conf, nullptr);
}

template <std::size_t N> constexpr std::array<unsigned char, N> MakeBlock(const TSpec& conf)
{
    std::array<unsigned char, N> block{};
    WriteBlock(conf, block.data());
    return block;
}

} // namespace kelvor::verblock
