#include "vertex_joining.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tessarin_host {

namespace {

using Bits = std::array<std::uint64_t, 3>;

Bits BitsOf(const std::array<double, 3>& position) {
    Bits bits;
    std::memcpy(bits.data(), position.data(), sizeof bits);
    return bits;
}

std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 30;
    value *= 0xBF58476D1CE4E5B9ULL;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

std::uint32_t HashOf(const Bits& bits) {
    return static_cast<std::uint32_t>(Mix(bits[0] ^ Mix(bits[1] ^ Mix(bits[2]))) >> 32);
}

// Sorts the keys by their upper 32 bits, keeping the order of keys whose
// upper bits are equal: three passes of a radix sort, 11 bits each.
void SortByUpperHalf(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch) {
    scratch.resize(keys.size());
    for (int shift = 32; shift < 64; shift += 11) {
        std::size_t counts[2048] = {};
        for (std::uint64_t key : keys) {
            ++counts[(key >> shift) & 2047];
        }
        std::size_t total = 0;
        for (std::size_t& count : counts) {
            total += count;
            count = total - count;
        }
        for (std::uint64_t key : keys) {
            scratch[counts[(key >> shift) & 2047]++] = key;
        }
        keys.swap(scratch);
    }
}

// Joins the vertices that the corners [begin, end) of polygonVertices name;
// returns how many were joined.
std::size_t JoinCorners(MeshFile& file, std::size_t begin, std::size_t end) {
    auto corners = file.polygonVertices.begin();
    const int low = *std::min_element(corners + static_cast<std::ptrdiff_t>(begin),
                                      corners + static_cast<std::ptrdiff_t>(end));
    const int high = *std::max_element(corners + static_cast<std::ptrdiff_t>(begin),
                                       corners + static_cast<std::ptrdiff_t>(end));
    const auto span = static_cast<std::size_t>(high - low) + 1;
    // For each vertex of the span, the vertex it becomes, counted from low;
    // until then, whether any corner names it.
    std::vector<std::uint32_t> target(span, 0);
    for (std::size_t k = begin; k < end; ++k) {
        target[static_cast<std::size_t>(file.polygonVertices[k] - low)] = 1;
    }
    // Hash and vertex of every vertex named, in vertex order. Sorting by the
    // hash keeps that order among equal hashes and brings equal positions
    // side by side, with three passes over the keys instead of a lookup in a
    // large table for each vertex.
    std::vector<std::uint64_t> keys;
    for (std::size_t v = 0; v < span; ++v) {
        if (target[v]) {
            const Bits bits = BitsOf(file.positions[static_cast<std::size_t>(low) + v]);
            keys.push_back(std::uint64_t{HashOf(bits)} << 32 | v);
        }
    }
    std::vector<std::uint64_t> scratch;
    SortByUpperHalf(keys, scratch);

    auto vertexOf = [](std::uint64_t key) { return static_cast<std::uint32_t>(key); };
    auto bitsOf = [&](std::uint64_t key) {
        return BitsOf(file.positions[static_cast<std::size_t>(low) + vertexOf(key)]);
    };
    std::size_t joined = 0;
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t last = first + 1;
        while (last < keys.size() && keys[last] >> 32 == keys[first] >> 32) {
            ++last;
        }
        // Within one hash, equal positions side by side, each in vertex
        // order. Nearly always a hash is one position's, and that is seen
        // with one look at each position; otherwise a sort, so that a
        // crafted file of many positions with one hash costs no comparison
        // of every pair.
        const Bits firstBits = bitsOf(keys[first]);
        bool onePosition = true;
        for (std::size_t k = first + 1; k < last && onePosition; ++k) {
            onePosition = bitsOf(keys[k]) == firstBits;
        }
        if (!onePosition) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first),
                      keys.begin() + static_cast<std::ptrdiff_t>(last),
                      [&](std::uint64_t a, std::uint64_t b) {
                          const Bits bitsA = bitsOf(a);
                          const Bits bitsB = bitsOf(b);
                          return bitsA != bitsB ? bitsA < bitsB : vertexOf(a) < vertexOf(b);
                      });
        }
        for (std::size_t k = first; k < last; ++k) {
            const bool sameAsBefore =
                k > first && (onePosition || bitsOf(keys[k]) == bitsOf(keys[k - 1]));
            const std::uint32_t into =
                sameAsBefore ? target[vertexOf(keys[k - 1])] : vertexOf(keys[k]);
            target[vertexOf(keys[k])] = into;
            joined += sameAsBefore ? 1 : 0;
        }
        first = last;
    }
    for (std::size_t k = begin; k < end; ++k) {
        int& vertex = file.polygonVertices[k];
        vertex = low + static_cast<int>(target[static_cast<std::size_t>(vertex - low)]);
    }
    return joined;
}

} // namespace

void JoinIdenticalVertices(MeshFile& file) {
    std::size_t polygon = 0;
    std::size_t corner = 0;
    file.joinedVertices.clear();
    for (const FileObject& object : file.objects) {
        for (; polygon < object.firstPolygon; ++polygon) {
            corner += static_cast<std::size_t>(file.polygonSizes[polygon]);
        }
        const std::size_t begin = corner;
        for (; polygon < object.firstPolygon + object.polygonCount; ++polygon) {
            corner += static_cast<std::size_t>(file.polygonSizes[polygon]);
        }
        file.joinedVertices.push_back(corner > begin ? JoinCorners(file, begin, corner) : 0);
    }
}

} // namespace tessarin_host
