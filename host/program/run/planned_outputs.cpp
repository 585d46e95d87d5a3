/*
 * Collects what a run reads and what it would write as paths and hands both to RunOutputProblems
 * in one call, so that each output can be compared with the inputs and with the other outputs.
 * Each problem returned becomes a line on the error stream, and a single one makes the answer
 * false.
 */
#include "planned_outputs.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error_lines.h"
#include "output_paths.h"
#include "program_arguments.h"
#include "text_scan.h"

namespace tessarin_host {

namespace fs = std::filesystem;

bool OutputsArePlanned(const Options& options, const FileList& list) {
    std::vector<NamedOutput> named;
    for (const auto& [option, written] :
         {std::pair{"--output", options.output}, std::pair{"--summary-json", options.summaryJson},
          std::pair{"--html", options.html}}) {
        if (written) {
            named.push_back({option, *written, ArgumentPath(*written)});
        }
    }
    if (named.empty() && !options.overlay && !options.fix) {
        return true;
    }
    // `files` and `shown` run in parallel: the same index is the same listed file, once as a path
    // and once as messages show it.
    std::vector<fs::path> files;
    std::vector<std::string> shown;
    for (const ListedFile& file : list.files) {
        files.push_back(ArgumentPath(file.path));
        shown.push_back(ShownName(file.path));
    }
    auto path = [](const std::optional<std::string>& option) {
        return option ? std::optional(ArgumentPath(*option)) : std::nullopt;
    };
    // "-" is the standard input, not a file that an output could replace, so it is passed on as
    // none.
    const std::optional<std::string> fileList =
        options.filesFrom && *options.filesFrom != "-" ? options.filesFrom : std::nullopt;
    const std::vector<std::string> problems = RunOutputProblems(
        files, shown, path(fileList), named, path(options.overlay), path(options.fix));
    for (const std::string& problem : problems) {
        WriteErrorLine(stderr, problem);
    }
    return problems.empty();
}

} // namespace tessarin_host
