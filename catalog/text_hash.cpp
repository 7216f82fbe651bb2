// SPDX-License-Identifier: Apache-2.0
// A multiply-and-rotate hash over the UTF-16 bytes, finished by the
// avalanche of MurmurHash3's 64-bit finaliser.
#include "catalog/text_hash.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t stepFactor = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t lengthFactor = 0xC2B2AE3D27D4EB4FULL;

std::uint64_t step(std::uint64_t hash, std::uint64_t word)
{
    hash = (hash ^ word) * stepFactor;
    return (hash << 31) | (hash >> 33);
}

std::uint64_t finish(std::uint64_t hash)
{
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    hash ^= hash >> 33;
    return hash;
}

} // namespace

size_t textHash(QStringView text, size_t seed)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.utf16());
    std::size_t remaining = std::size_t(text.size()) * sizeof(char16_t);
    // The length goes in first, so that texts that are prefixes of one
    // another with zero tails still differ.
    std::uint64_t hash = std::uint64_t(seed) ^ (std::uint64_t(remaining) * lengthFactor);
    for (; remaining >= 8; bytes += 8, remaining -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        hash = step(hash, word);
    }
    if (remaining > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, remaining);
        hash = step(hash, word);
    }
    return size_t(finish(hash));
}

size_t intHash(int value, size_t seed)
{
    return size_t(finish(step(std::uint64_t(seed), std::uint64_t(std::uint32_t(value)))));
}
