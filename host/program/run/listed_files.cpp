/*
 * Gathers the files of a run, prints them, and makes the outcome of an entry that cannot be
 * checked. The names given as options come first, then those of the file list, and ListFiles makes
 * the entries of both in one call. A file list that cannot be read stops the run, while one that
 * names nothing only gets a warning.
 */
#include "listed_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

#include "error_lines.h"
#include "file_bytes.h"
#include "mesh_file.h"
#include "program_arguments.h"
#include "terminal.h"
#include "text_report.h"
#include "text_scan.h"
#include "tree_run.h"

namespace tessarin_host {

namespace {

// The names in the file list that the options give; none after saying why
// it cannot be read.
std::optional<std::vector<std::string>> NamesListed(const std::string& listName) {
    const std::string shown = "the file list " + listName;
    try {
        if (listName == "-") {
            return ReadFileList([](char* into, std::size_t room) {
                // fread returns 0 both at the end and on an error, and only ferror tells them
                // apart. Bytes that came before an error are handed on first; the error mark stays
                // set, so a later empty read still throws.
                const std::size_t got = std::fread(into, 1, room, stdin);
                if (got == 0 && std::ferror(stdin)) {
                    throw MeshFileError(0, std::string("cannot read the standard input: ") +
                                               std::strerror(errno));
                }
                return got;
            });
        }
        FileBytes list(ArgumentPath(listName));
        return ReadFileList([&](char* into, std::size_t room) { return list.Read(into, room); });
    } catch (const MeshFileError& error) {
        WriteErrorLine(stderr, FileProblemText(shown, error.Line(), error.what()));
    } catch (const std::bad_alloc&) {
        WriteErrorLine(stderr, FileProblemText(shown, 0, OutOfMemoryMessage()));
    }
    return std::nullopt;
}

} // namespace

bool ListedFiles(const Options& options, FileList& list) {
    std::vector<std::string> names = options.files;
    if (options.filesFrom) {
        std::optional<std::vector<std::string>> listed = NamesListed(*options.filesFrom);
        if (!listed) {
            return false;
        }
        // The run goes on with the names given as options, which may be none at all.
        if (listed->empty()) {
            WriteWarningLine(stderr,
                             "the file list " + ShownName(*options.filesFrom) + " names no file");
        }
        names.insert(names.end(), std::make_move_iterator(listed->begin()),
                     std::make_move_iterator(listed->end()));
    }
    list = ListFiles(names);
    for (const std::string& warning : list.warnings) {
        WriteWarningLine(stderr, warning);
    }
    return true;
}

int PrintFileList(const FileList& list, CheckedOutput& standardOutput) {
    const bool terminal = IsTerminal(stdout);
    int status = 0;
    std::string text;
    for (const ListedFile& file : list.files) {
        // Read back, such a name would fall into two. The other files are still printed, and the
        // status tells that the list is not whole.
        if (file.path.find_first_of("\r\n") != std::string::npos) {
            WriteErrorLine(stderr, ShownName(file.path) +
                                       ": a name with a line end cannot stand in a file list");
            status = kFailure;
            continue;
        }
        // Off a terminal the name goes out byte for byte, since an escaped one could name another
        // file when read back.
        text += (terminal ? ShownName(file.path) : file.path) + "\n";
    }
    standardOutput.Write(text);
    if (standardOutput.Failed()) {
        WriteErrorLine(stderr, "cannot write the file list to " + standardOutput.Name() + ": " +
                                   standardOutput.Failure());
        return kFailure;
    }
    return status;
}

// The line and the outcome take the same problem text; the file itself is not opened here.
FileOutcome ProblemOutcome(const ListedFile& file) {
    WriteErrorLine(stderr, FileProblemText(file.path, 0, file.problem));
    return {file.path, file.problem, 0, {}};
}

} // namespace tessarin_host
