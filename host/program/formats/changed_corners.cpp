/*
 * Keeps changed corners as one bit each, with the vertices read in a list in corner order, so a
 * corner's rank among the changed ones is its index in that list.
 */
#include "changed_corners.h"

#include <bit>
#include <cassert>

namespace tessarin_host {

ChangedCorners::ChangedCorners(std::size_t corners) {
    const std::size_t words = (corners + kWordBits - 1) / kWordBits;
    m_bits.reserve(words);
    m_changedBeforeRun.reserve((words + kWordsPerCount - 1) / kWordsPerCount);
    m_readVertices.reserve(corners);
}

void ChangedCorners::Add(std::size_t corner, int readVertex) {
    // No change may lie at or after `corner`: ranks follow the order of adding.
    assert(!Changed(corner) && ChangedBefore(corner) == Count());
    const std::size_t word = corner / kWordBits;
    while (m_bits.size() <= word) {
        // Every corner changed so far lies in the words before this one.
        if (m_bits.size() % kWordsPerCount == 0) {
            m_changedBeforeRun.push_back(m_readVertices.size());
        }
        m_bits.push_back(0);
    }
    m_bits[word] |= std::uint64_t{1} << (corner % kWordBits);
    m_readVertices.push_back(readVertex);
}

// Starts from the run's count and adds the bits below: corner 600 is bit 24 of word 9, so it takes
// run 1's count, word 8 and word 9's lower 24 bits.
std::size_t ChangedCorners::ChangedBefore(std::size_t corner) const {
    const std::size_t word = corner / kWordBits;
    if (word >= m_bits.size()) {
        return m_readVertices.size();
    }
    const std::size_t run = word / kWordsPerCount;
    std::size_t before = m_changedBeforeRun[run];
    for (std::size_t k = run * kWordsPerCount; k < word; ++k) {
        before += static_cast<std::size_t>(std::popcount(m_bits[k]));
    }
    const std::uint64_t lower = (std::uint64_t{1} << (corner % kWordBits)) - 1;
    return before + static_cast<std::size_t>(std::popcount(m_bits[word] & lower));
}

} // namespace tessarin_host
