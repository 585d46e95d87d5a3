#include "listed_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

#include "file_bytes.h"
#include "mesh_file.h"
#include "program_arguments.h"
#include "terminal.h"
#include "text_output.h"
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
        std::fputs(("error: " + FileProblemText(shown, error.Line(), error.what())).c_str(),
                   stderr);
    } catch (const std::bad_alloc&) {
        std::fputs(("error: " + FileProblemText(shown, 0, OutOfMemoryMessage())).c_str(), stderr);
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
        if (listed->empty()) {
            std::fprintf(stderr, "warning: the file list %s names no file\n",
                         ShownName(*options.filesFrom).c_str());
        }
        names.insert(names.end(), std::make_move_iterator(listed->begin()),
                     std::make_move_iterator(listed->end()));
    }
    list = ListFiles(names);
    for (const std::string& warning : list.warnings) {
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }
    return true;
}

int PrintFileList(const FileList& list, CheckedOutput& standardOutput) {
    const bool terminal = IsTerminal(stdout);
    int status = 0;
    std::string text;
    for (const ListedFile& file : list.files) {
        if (file.path.find_first_of("\r\n") != std::string::npos) {
            std::fprintf(stderr, "error: %s: a name with a line end cannot stand in a file list\n",
                         ShownName(file.path).c_str());
            status = kFailure;
            continue;
        }
        text += (terminal ? ShownName(file.path) : file.path) + "\n";
    }
    standardOutput.Write(text);
    if (standardOutput.Failed()) {
        std::fprintf(stderr, "error: cannot write the file list to %s: %s\n",
                     standardOutput.Name().c_str(), standardOutput.Failure().c_str());
        return kFailure;
    }
    return status;
}

FileOutcome ProblemOutcome(const ListedFile& file) {
    std::fputs(("error: " + FileProblemText(file.path, 0, file.problem)).c_str(), stderr);
    return {file.path, file.problem, 0, {}};
}

} // namespace tessarin_host
