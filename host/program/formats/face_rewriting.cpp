/*
 * Helps rewrite a file's faces after a weld: SplicedBytes copies the text with stretches replaced,
 * and CornerWalk checks each corner the text names against the vertex first read and gives the one
 * to write. Both move only forward, so replacements, corners and faces must come in file order.
 */
#include "face_rewriting.h"

#include <algorithm>

#include "mesh_file.h"

namespace tessarin_host {

std::size_t EndOfLinesWalked(const LineWalker& lines, std::string_view text) {
    // `lines` must walk `text` itself, since the offset is a difference of pointers.
    const std::string_view rest = lines.Rest();
    return rest.empty() ? text.size() : static_cast<std::size_t>(rest.data() - text.data());
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.substr(0, kByteOrderMark.size()) == kByteOrderMark
               ? text.substr(kByteOrderMark.size())
               : text;
}

void ThrowFileChanged(std::size_t line, const std::string& what) {
    throw MeshFileError(line, "the file is not as it was when it was read (it may have changed "
                              "meanwhile): " +
                                  what);
}

void SplicedBytes::Replace(std::size_t begin, std::size_t end, std::string_view text) {
    if (m_spliced.empty()) {
        m_spliced.reserve(m_bytes.size() + m_bytes.size() / 16);
    }
    // `begin` must not lie before the last replacement's `end`, or the unsigned length wraps.
    m_spliced.append(m_bytes.substr(m_copied, begin - m_copied));
    m_spliced.append(text);
    m_copied = end;
}

std::string SplicedBytes::Finish() {
    m_spliced.append(m_bytes.substr(m_copied));
    m_copied = m_bytes.size();
    return std::move(m_spliced);
}

// Searches for both starting places once, so a walk may begin mid-file; `droppedFaces` must be
// sorted ascending.
CornerWalk::CornerWalk(const CornerChanges& changes, std::size_t corner, std::size_t face)
    : m_changes(changes), m_next(corner), m_nextChanged(changes.changed.ChangedBefore(corner)),
      m_nextFace(face),
      m_nextDropped(static_cast<std::size_t>(
          std::lower_bound(changes.droppedFaces.begin(), changes.droppedFaces.end(), face) -
          changes.droppedFaces.begin())) {}

int CornerWalk::Next(long long named, std::size_t line) {
    const std::size_t corner = m_next++;
    if (corner >= m_changes.written.size()) {
        ThrowFileChanged(line, "its faces have more corners");
    }
    const int written = m_changes.written[corner];
    // A corner read as 9 and welded to 4 has 4 in `written` and 9 in `changed`: the text must name
    // 9, and 4 is returned.
    const int read =
        m_changes.changed.Changed(corner) ? m_changes.changed.ReadVertex(m_nextChanged++) : written;
    if (named != read) {
        ThrowFileChanged(line, "a corner names another vertex");
    }
    return written;
}

// Call once for each face, dropped or not, as each call moves on by one.
bool CornerWalk::DropsNextFace() {
    const std::size_t face = m_nextFace++;
    const std::span<const std::size_t> dropped = m_changes.droppedFaces;
    if (m_nextDropped < dropped.size() && dropped[m_nextDropped] == face) {
        ++m_nextDropped;
        return true;
    }
    return false;
}

void CornerWalk::Finish(std::size_t line) const {
    if (m_next != m_changes.written.size()) {
        ThrowFileChanged(line, "its faces have fewer corners");
    }
}

} // namespace tessarin_host
