// The files a run checks: those named, those listed in a file, and the mesh
// files found in the folders named.
#pragma once

#include <cstddef>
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

// The names in the text of a file list: one a line, each line as it stands
// but for a final "\r"; empty lines name nothing.
std::vector<std::string> NamesInFileList(std::string_view text);

} // namespace tessarin_host
