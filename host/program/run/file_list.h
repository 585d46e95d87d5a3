// The files a run checks: those named, those listed in a file, and the mesh
// files found in the folders named.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin_host {

struct ListedFile {
    // As it is shown (UTF-8): as named, or the folder as named, then the
    // names below it, joined by '/'.
    std::string path;
    // Empty for a file to check; otherwise why the entry cannot be checked,
    // as for a file that cannot be read ("cannot open the folder: ...").
    std::string problem;
};

struct FileList {
    std::vector<ListedFile> files;
    // Files found in folders that are not mesh files.
    std::size_t skipped = 0;
    // E.g. "assets: no mesh file in this folder".
    std::vector<std::string> warnings;
};

// The files that `names` name, in their order. A name that is a folder (or a
// link to one) stands for the mesh files below it, at any depth, in byte
// order of their paths: files whose extension is that of a format that can
// be read, in any case. Links are followed; a folder reached a second time,
// through a link or a second name, is not walked again. Other files in the
// folders are counted in `skipped`; an entry that cannot be examined, and a
// mesh-named entry that is no regular file, is listed with its problem.
// Every other name is a file to check, whatever its extension.
FileList ListFiles(const std::vector<std::string>& names);

// A file list reads no further than this: a line longer than any path the
// systems take (32,767 UTF-16 units on Windows, 3 bytes each at most in
// UTF-8), or more names than a run is meant to hold, is an error, so that
// endless input (/dev/zero, `yes`) ends at once in bounded memory.
inline constexpr std::size_t kLongestListedName = std::size_t{128} << 10;
inline constexpr std::size_t kMostListedNames = 1'000'000;

// The names in a file list, whose bytes `read` gives piece by piece (as
// FileBytes::Read does: up to `room` bytes, 0 at the end): one a line, each
// line as it stands but for a final "\r"; empty lines name nothing. Throws
// MeshFileError, with the line, for a NUL byte ("this is not a text file"),
// a line longer than kLongestListedName and more than kMostListedNames
// names; what `read` throws passes through.
std::vector<std::string>
ReadFileList(const std::function<std::size_t(char* into, std::size_t room)>& read);

// The same, of a text in memory.
std::vector<std::string> NamesInFileList(std::string_view text);

} // namespace tessarin_host
