/*
 * Turns the names given to a run into the list of files to check, and splits the text of a file
 * list into such names. For a name that is a folder, ListFiles has its one FolderWalk gather the
 * mesh files below it, from a stack of folders still to enter. The walk remembers the folders it
 * entered for all the names, so the order of the names decides under which of them a shared
 * folder's files appear. Trouble with a folder's entry becomes a listed problem, while a file list
 * that breaks its limits throws.
 */
#include "file_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "file_identity.h"
#include "mesh_file.h"
#include "program_arguments.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool IsMeshName(const fs::path& path) {
    return MeshFormatOfName(path).has_value();
}

// Walks folders, each once, whatever path leads to it.
class FolderWalk {
public:
    explicit FolderWalk(FileList& list) : m_list(list) {}

    // The mesh files below the folder, sorted, with the entries that cannot
    // be checked among them; nothing when it was walked before.
    std::vector<ListedFile> Walk(const fs::path& folder, const std::string& shown);
    // The last Walk found the folder walked before.
    bool WalkedBefore() const { return m_walkedBefore; }

private:
    void Examine(const fs::directory_entry& entry, const std::string& shown,
                 std::vector<ListedFile>& found);
    void Enter(const fs::path& folder, const std::string& shown, std::vector<ListedFile>& found);

    FileList& m_list;
    // Outlives each Walk, so a folder named twice, or lying below two named folders, gives its
    // files once.
    std::set<FileIdentity> m_walked;
    bool m_walkedBefore = false;
    std::vector<std::pair<fs::path, std::string>> m_pending;
};

std::vector<ListedFile> FolderWalk::Walk(const fs::path& folder, const std::string& shown) {
    std::vector<ListedFile> found;
    const std::size_t walkedBefore = m_walked.size();
    Enter(folder, shown, found);
    // Both tests are needed: a folder that cannot be identified adds no identity but leaves a
    // problem in `found`, and an empty folder leaves nothing in `found` but adds its identity.
    m_walkedBefore = found.empty() && m_walked.size() == walkedBefore;
    // The stack, not recursion: a tree may be deeper than a thread's stack.
    while (!m_pending.empty()) {
        // Moved out before the pop, since Enter may push onto the same stack while it still uses
        // the path and the name.
        auto [path, name] = std::move(m_pending.back());
        m_pending.pop_back();
        Enter(path, name, found);
    }
    // Compares whole paths, so '/' counts as a byte like the others: "a-b/x" comes before "a/x",
    // as '-' is 0x2D and '/' is 0x2F.
    std::sort(found.begin(), found.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.path < b.path; });
    return found;
}

void FolderWalk::Enter(const fs::path& folder, const std::string& shown,
                       std::vector<ListedFile>& found) {
    std::error_code error;
    const std::optional<FileIdentity> identity = IdentityOf(folder, error);
    if (!identity) {
        found.push_back({shown, "cannot open the folder: " + error.message()});
        return;
    }
    // Recorded before the entries are read, so a link back to a folder above ends here instead of
    // looping.
    if (!m_walked.insert(*identity).second) {
        return;
    }
    fs::directory_iterator entry(folder, error);
    if (error) {
        found.push_back({shown, "cannot open the folder: " + error.message()});
        return;
    }
    // "assets" and "assets/" both show an entry x as "assets/x".
    const std::string prefix = shown.empty() || shown.back() == '/' ? shown : shown + '/';
    // An iterator that fails becomes the end iterator, so the loop stops there; the entries
    // examined until then stay listed, and the error is reported below it.
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        Examine(*entry, prefix + Utf8(entry->path().filename()), found);
    }
    if (error) {
        found.push_back({shown, "cannot read the folder: " + error.message()});
    }
}

void FolderWalk::Examine(const fs::directory_entry& entry, const std::string& shown,
                         std::vector<ListedFile>& found) {
    const fs::path& path = entry.path();
    std::error_code error;
    // Follows links. The type of an entry that is no link comes with the
    // folder's listing: looking each up again by its path costs a walk of
    // the path's every level.
    const bool link = entry.is_symlink(error);
    const fs::file_status status =
        !error && !link ? fs::file_status(entry.is_directory(error)      ? fs::file_type::directory
                                          : entry.is_regular_file(error) ? fs::file_type::regular
                                                                         : fs::file_type::unknown)
                        : fs::status(path, error);
    const bool meshName = IsMeshName(path);
    if (error) {
        // Reading it will say what is wrong, as for any file that cannot be
        // read; a dangling link of another name is no mesh file.
        if (meshName) {
            found.push_back({shown, ""});
        } else if (error == std::errc::no_such_file_or_directory) {
            ++m_list.skipped;
        } else {
            found.push_back({shown, "cannot tell whether this is a folder: " + error.message()});
        }
    } else if (fs::is_directory(status)) {
        // Decided before the name is looked at, so a folder with a mesh file's extension is still
        // walked.
        m_pending.emplace_back(path, shown);
    } else if (!meshName) {
        ++m_list.skipped;
    } else if (fs::is_regular_file(status)) {
        found.push_back({shown, ""});
    } else {
        // Only mesh names get this far: a pipe or a device of another name is just counted as
        // skipped.
        found.push_back({shown, "not a regular file, so it is not read"});
    }
}

} // namespace

FileList ListFiles(const std::vector<std::string>& names) {
    FileList list;
    FolderWalk walk(list);
    for (const std::string& name : names) {
        std::error_code error;
        const fs::path path = ArgumentPath(name);
        // The error is not looked at: a name that does not exist is no folder either, so it is
        // listed as a file, and checking it reports the failure.
        if (!fs::is_directory(path, error)) {
            list.files.push_back({name, ""});
            continue;
        }
        std::vector<ListedFile> found = walk.Walk(path, name);
        if (found.empty() && !walk.WalkedBefore()) {
            list.warnings.push_back(ShownName(name) + ": no mesh file in this folder");
        }
        list.files.insert(list.files.end(), std::make_move_iterator(found.begin()),
                          std::make_move_iterator(found.end()));
    }
    return list;
}

std::vector<std::string>
ReadFileList(const std::function<std::size_t(char* into, std::size_t room)>& read) {
    std::vector<std::string> names;
    // The line read so far, and its number.
    std::string line;
    // Counts empty lines too, so that an error names the line as an editor shows it.
    std::size_t lineNumber = 1;
    const auto tooLong = [&] {
        return MeshFileError(lineNumber, "a line longer than " +
                                             std::to_string(kLongestListedName) +
                                             " bytes names no file");
    };
    const auto lineEnds = [&] {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The exact limit, once the "\r" is gone: the test on each piece lets 131,073 bytes
        // through, one more than a name may have.
        if (line.size() > kLongestListedName) {
            throw tooLong();
        }
        if (!line.empty()) {
            // Tested before the name is added, so exactly 1,000,000 names pass and the next one
            // throws; empty lines do not count.
            if (names.size() == kMostListedNames) {
                throw MeshFileError(lineNumber, "more than " + std::to_string(kMostListedNames) +
                                                    " names: split the list");
            }
            names.push_back(std::move(line));
        }
        // Needed after the move too, which leaves the string in an unspecified state.
        line.clear();
        ++lineNumber;
    };
    char buffer[1 << 16];
    while (const std::size_t got = read(buffer, sizeof buffer)) {
        std::string_view piece(buffer, got);
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            // Without a "\n" this is the rest of the piece. For "a\nb" the first turn ends the
            // line "a"; the second leaves "b" in `line`, to be continued by the next piece.
            const std::string_view part = piece.substr(0, end);
            if (part.find('\0') != std::string_view::npos) {
                throw MeshFileError(lineNumber, "a NUL byte: this is not a text file");
            }
            // Its "\r" may follow.
            if (line.size() + part.size() > kLongestListedName + 1) {
                // Thrown before the append, so input without line ends cannot make `line` grow
                // past the limit.
                throw tooLong();
            }
            line.append(part);
            if (end == std::string_view::npos) {
                break;
            }
            lineEnds();
            piece.remove_prefix(end + 1);
        }
    }
    // The last line may lack its "\n"; when it has one, `line` is empty here and adds no name.
    lineEnds();
    return names;
}

std::vector<std::string> NamesInFileList(std::string_view text) {
    return ReadFileList([&](char* into, std::size_t room) {
        // Copies at most what is left, so an exhausted text gives 0, which ends the reading.
        const std::size_t got = text.copy(into, room);
        text.remove_prefix(got);
        return got;
    });
}

} // namespace tessarin_host
