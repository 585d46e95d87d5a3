// Rewriting the corners of a mesh file's faces, every other byte kept: the
// welded copy of a file.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "changed_corners.h"
#include "mesh_file.h"
#include "text_scan.h"

namespace tessarin_host {

// The corners of a file's faces, all faces in file order: each as it is to
// be written (a vertex's position in the file, counted from 0), and those
// that were read otherwise, with what was read there; and the faces that the
// copy leaves out, by their index among the file's faces, ascending.
struct CornerChanges {
    const std::vector<int>& written;
    const ChangedCorners& changed;
    std::span<const std::size_t> droppedFaces = {};
};

// The bytes of a file with some of its spans replaced, the spans given in
// ascending order.
class SplicedBytes {
public:
    explicit SplicedBytes(std::string_view bytes) : m_bytes(bytes) {}

    void Replace(std::size_t begin, std::size_t end, std::string_view text);
    // The bytes with every replacement; the rest as it was.
    std::string Finish();

private:
    std::string_view m_bytes;
    std::string m_spliced;
    std::size_t m_copied = 0;
};

// Where the text after the lines that `lines` has walked begins in `text`,
// which it walks (the end of `text` when nothing is left): the end of a
// face that a copy leaves out.
std::size_t EndOfLinesWalked(const LineWalker& lines, std::string_view text);

// The text after its byte order mark, if it has one: the text readers read
// what follows it.
std::string_view WithoutByteOrderMark(std::string_view text);

// Throws the MeshFileError of a file whose faces are not those that were
// read, with `line` (0 for none) and what differs.
[[noreturn]] void ThrowFileChanged(std::size_t line, const std::string& what);

// Walks the corners of a file's faces in file order, checking that each
// names the vertex that was read there.
class CornerWalk {
public:
    explicit CornerWalk(const CornerChanges& changes) : m_changes(changes) {}
    // From the corner `corner` on, which begins the face `face`: for a piece
    // of the faces walked on its own.
    CornerWalk(const CornerChanges& changes, std::size_t corner, std::size_t face);

    // The vertex that the next corner is to name, given the one that it names
    // in the file (a position counted from 0). Throws MeshFileError, with
    // `line`, when that is not the one read there, or when there was no
    // further corner.
    int Next(long long named, std::size_t line);
    // Whether the face that begins here is one that the copy leaves out;
    // asked once at the start of each face, before its corners are walked.
    bool DropsNextFace();
    // Throws MeshFileError, with `line`, unless every corner read was walked.
    void Finish(std::size_t line) const;

private:
    const CornerChanges& m_changes;
    std::size_t m_next = 0;
    // The next corner's place among the changed ones, if it is one.
    std::size_t m_nextChanged = 0;
    std::size_t m_nextFace = 0;
    std::size_t m_nextDropped = 0;
};

// Each takes the bytes of a file whose faces read as `changes` says, and
// gives them with every corner that changes written anew, in the form the
// file gives that corner: nothing else changes, not a blank or a line end.
// Throws MeshFileError, with the line where it has one, when the file's
// faces are not those that were read (the file changed since).
//
// OBJ: a corner's vertex index keeps its sign (a negative index counts back
// from the vertices before the face), its texture and normal indices stay.
// A face left out takes its lines with it. The text is rewritten in pieces
// on the threads that `reading` asks for, cut as its reader cuts it.
std::string RewriteObjFaces(std::string_view bytes, const CornerChanges& changes,
                            const ReadingOptions& reading = {});
// OFF: the indices of the face lines; the counts, vertices and colours stay.
// A face left out takes its line with it, and the face count is lowered.
std::string RewriteOffFaces(std::string_view bytes, const CornerChanges& changes);
// PLY: the indices of the "face" element's list, as text in an "ascii" file
// and in the list's own type and byte order in a binary one. A face left out
// takes its record with it (its line, in an "ascii" file), and the face
// element's count in the header is lowered; the elements after it stay.
std::string RewritePlyFaces(std::string_view bytes, const CornerChanges& changes);

} // namespace tessarin_host
