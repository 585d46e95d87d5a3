#include "vertex_joining.h"

#include <algorithm>
#include <climits>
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

constexpr std::uint32_t kUnnamed = UINT32_MAX;

// Joins the vertices that the corners [begin, end) of polygonVertices name;
// returns how many were joined.
std::size_t JoinCorners(MeshFile& file, std::size_t begin, std::size_t end) {
    auto corners = file.polygonVertices.begin();
    const int low = *std::min_element(corners + static_cast<std::ptrdiff_t>(begin),
                                      corners + static_cast<std::ptrdiff_t>(end));
    const int high = *std::max_element(corners + static_cast<std::ptrdiff_t>(begin),
                                       corners + static_cast<std::ptrdiff_t>(end));
    const auto span = static_cast<std::size_t>(high - low) + 1;
    auto bitsOfVertex = [&](std::size_t v) {
        return BitsOf(file.positions[static_cast<std::size_t>(low) + v]);
    };
    // For each vertex of the span, counted from low, the vertex it becomes;
    // kUnnamed for one that no corner names.
    std::vector<std::uint32_t> target(span, kUnnamed);
    for (std::size_t k = begin; k < end; ++k) {
        target[static_cast<std::size_t>(file.polygonVertices[k] - low)] = 0;
    }
    // Hash and vertex of every vertex named, in vertex order. Sorting by the
    // hash keeps that order among equal hashes, so each hash's first vertex
    // comes first.
    std::vector<std::uint64_t> keys;
    keys.reserve(std::min(span, end - begin));
    for (std::size_t v = 0; v < span; ++v) {
        if (target[v] != kUnnamed) {
            keys.push_back(std::uint64_t{HashOf(bitsOfVertex(v))} << 32 | v);
        }
    }
    std::vector<std::uint64_t> scratch;
    SortByUpperHalf(keys, scratch);
    auto vertexOf = [](std::uint64_t key) { return static_cast<std::uint32_t>(key); };

    // Each vertex becomes the first of its hash; then, in vertex order, each
    // is checked to have that vertex's position. Looking at the positions in
    // vertex order rather than in the order of the hashes halved the time
    // here (540k corners of an STL grid: 11 ms against 20 ms; 6M: 235 ms
    // against 380 ms), as a vertex's first is mostly a recent one.
    for (std::size_t first = 0, k = 0; k < keys.size(); ++k) {
        first = keys[k] >> 32 == keys[first] >> 32 ? first : k;
        target[vertexOf(keys[k])] = vertexOf(keys[first]);
    }
    // Firsts of hashes that hold more than one position.
    std::vector<bool> mixed(span, false);
    bool anyMixed = false;
    for (std::size_t v = 0; v < span; ++v) {
        if (target[v] != kUnnamed && target[v] != v && bitsOfVertex(v) != bitsOfVertex(target[v])) {
            mixed[target[v]] = true;
            anyMixed = true;
        }
    }
    // Such a hash's vertices, sorted by position and vertex: a crafted file
    // of many positions with one hash costs a sort, not a comparison of
    // every pair.
    for (std::size_t first = 0; anyMixed && first < keys.size();) {
        std::size_t last = first + 1;
        while (last < keys.size() && keys[last] >> 32 == keys[first] >> 32) {
            ++last;
        }
        if (mixed[vertexOf(keys[first])]) {
            std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first),
                      keys.begin() + static_cast<std::ptrdiff_t>(last),
                      [&](std::uint64_t a, std::uint64_t b) {
                          const Bits bitsA = bitsOfVertex(vertexOf(a));
                          const Bits bitsB = bitsOfVertex(vertexOf(b));
                          return bitsA != bitsB ? bitsA < bitsB : vertexOf(a) < vertexOf(b);
                      });
            for (std::size_t k = first; k < last; ++k) {
                const bool sameAsBefore = k > first && bitsOfVertex(vertexOf(keys[k])) ==
                                                           bitsOfVertex(vertexOf(keys[k - 1]));
                target[vertexOf(keys[k])] =
                    sameAsBefore ? target[vertexOf(keys[k - 1])] : vertexOf(keys[k]);
            }
        }
        first = last;
    }
    std::size_t joined = 0;
    for (std::size_t v = 0; v < span; ++v) {
        joined += target[v] != kUnnamed && target[v] != v ? 1 : 0;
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
