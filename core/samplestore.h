#pragma once
// Sample storage of a seance: constant-time append, random access, and
// addresses that stay valid while samples are appended (the views keep
// pointers to samples during a recording). Samples live in fixed-size chunks,
// so a 12,000 s recording is a few hundred allocations, not a million.
#include <cstddef>
#include <memory>
#include <vector>

namespace kelvor {

template <typename T, std::size_t ChunkBits = 12> class TChunkedStore {
public:
    static constexpr std::size_t ChunkSize = std::size_t{1} << ChunkBits;
    static constexpr std::size_t ChunkMask = ChunkSize - 1;

    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }

    T& operator[](std::size_t i) { return FChunks[i >> ChunkBits][i & ChunkMask]; }
    const T& operator[](std::size_t i) const { return FChunks[i >> ChunkBits][i & ChunkMask]; }
    T& back() { return (*this)[FSize - 1]; }
    const T& back() const { return (*this)[FSize - 1]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }

    T& push_back(const T& value)
    {
        if ((FSize >> ChunkBits) == FChunks.size())
            FChunks.push_back(std::make_unique_for_overwrite<T[]>(ChunkSize));
        T& slot = (*this)[FSize];
        slot = value;
        ++FSize;
        return slot;
    }

    // Removes one element; later elements move down by one (rare: only Delete).
    void erase(std::size_t index)
    {
        for (std::size_t i = index; i + 1 < FSize; ++i)
            (*this)[i] = (*this)[i + 1];
        --FSize;
        if (FChunks.size() > (FSize + ChunkSize - 1) / ChunkSize + 1)
            FChunks.pop_back();
    }

    void pop_back() { erase(FSize - 1); }

    void clear()
    {
        FChunks.clear();
        FSize = 0;
    }

    // Calls f(const T*, count) for each contiguous run, in order.
    template <typename F> void forEachRun(F&& f) const
    {
        std::size_t left = FSize;
        for (const auto& chunk : FChunks) {
            if (left == 0)
                break;
            const std::size_t n = left < ChunkSize ? left : ChunkSize;
            f(chunk.get(), n);
            left -= n;
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> FChunks;
    std::size_t FSize = 0;
};

} // namespace kelvor
