// The corners of a file's faces that a weld changed, each with the vertex it
// named as the file was read: what a rewrite of the file checks it against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarin_host {

// A bit for each corner up to the last one changed, and the vertices read at
// the changed ones in corner order, with a count of those before each run of
// 512 corners: what it fills is 4 bytes for a corner changed and 0.14 of a
// byte for each corner (0.7 MB of the 1M-edge seam mesh, where 98k of its
// 2M corners change). A copy of every corner as read filled 4 bytes for
// each; this fills as much only when 96 in 100 corners change, and a weld
// leaves the corners of its lowest vertex in each group as they were.
class ChangedCorners {
public:
    // Room for the changes of a file of `corners` corners, every one of them,
    // taken at once before its objects are checked: only the pages filled are
    // touched. Grown during a weld instead, its blocks lay among the check's
    // own buffers and split the room that those leave, so that the file's
    // bytes read for the copy went on top of the heap: 30 MB more at the peak
    // of --fix on the seam mesh.
    explicit ChangedCorners(std::size_t corners = 0);

    // Corner `corner` (counted over all the file's faces, in file order),
    // which named `readVertex` as read, is written otherwise. Corners are
    // added in ascending order, each once.
    void Add(std::size_t corner, int readVertex);

    bool Changed(std::size_t corner) const {
        const std::size_t word = corner / kWordBits;
        return word < m_bits.size() && ((m_bits[word] >> (corner % kWordBits)) & 1u) != 0;
    }
    // How many corners before `corner` changed: the place of its vertex read
    // in ReadVertex when it changed too.
    std::size_t ChangedBefore(std::size_t corner) const;
    // The vertex that the `rank`th changed corner (from 0) named as read.
    int ReadVertex(std::size_t rank) const { return m_readVertices[rank]; }
    std::size_t Count() const { return m_readVertices.size(); }

private:
    static constexpr std::size_t kWordBits = 64;
    static constexpr std::size_t kWordsPerCount = 8;

    std::vector<std::uint64_t> m_bits;
    // For each run of kWordsPerCount words, the corners changed before it.
    std::vector<std::size_t> m_changedBeforeRun;
    std::vector<int> m_readVertices;
};

} // namespace tessarin_host
