#include "options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "text_encoding.h"
#include "xsi_value.h"

namespace tessarin_host {

namespace {

// The command would refuse it on every run, so it is refused here, by the
// host's own conversion, which the command uses too.
std::string CheckThreshold(const std::string& text) {
    XSI::CValue value(Utf8ToWide(text).c_str());
    if (value.ChangeType(XSI::CValue::siDouble) != XSI::CStatus::OK) {
        return "\"" + text + "\" is not a number";
    }
    return "";
}

// A fraction of an object's size follows the rules of a threshold, and must
// be a number for the program itself to scale.
std::string CheckFraction(const std::string& text) {
    XSI::CValue value(Utf8ToWide(text).c_str());
    if (value.ChangeType(XSI::CValue::siDouble) != XSI::CStatus::OK) {
        return "\"" + text + "\" is not a number";
    }
    const double fraction = static_cast<double>(value);
    if (!(fraction > 0) || !std::isfinite(fraction)) {
        return "\"" + text + "\" is not a positive number";
    }
    return "";
}

} // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App app("Finds the duplicate edges of the polygon meshes in OBJ and OFF files: runs "
                 "the Tessarin plug-in on each object of each file in a small host, and shows "
                 "what the host shows.",
                 "tessarin-host");
    // Options look the same everywhere: on Windows CLI11 would also take
    // "/json" for --json, and so a file named from the drive's root, "/...",
    // for an option.
    app.allow_windows_style_options(false);
    std::string threshold;
    std::string thresholdRel;
    std::string format = "text";
    std::string filesFrom;
    std::string output;
    std::string summaryJson;
    app.add_option("files", options.files,
                   "Mesh files (.obj, .off), and folders, whose mesh files are checked in byte "
                   "order of their paths")
        ->type_name("FILE|FOLDER");
    app.add_option("--files-from", filesFrom,
                   "Also check the files and folders named in this file, one a line; - for the "
                   "standard input")
        ->type_name("LIST");
    auto* thresholdOption =
        app.add_option("--threshold", threshold,
                       "The command's argument: how far apart, in each coordinate, two edges' ends "
                       "may lie and still match (strictly less). Default: the command's own, 0.001")
            ->type_name("VALUE")
            ->check(CLI::Validator(CheckThreshold, "NUMBER"));
    app.add_option("--threshold-rel", thresholdRel,
                   "Instead, each object's threshold is this fraction of the diagonal of its "
                   "bounding box, e.g. 1e-5")
        ->type_name("F")
        ->check(CLI::Validator(CheckFraction, "NUMBER"))
        ->excludes(thresholdOption);
    auto* jsonFlag =
        app.add_flag("--json", options.json, "One JSON object per examined object (JSON Lines)");
    app.add_option("--format", format,
                   "text (the default), json (as --json), or sarif: one SARIF 2.1.0 log of the "
                   "whole run")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->excludes(jsonFlag);
    app.add_option("--output", output, "Write the reports to this file instead of the output")
        ->type_name("FILE");
    app.add_option("--max-locations", options.maxLocations,
                   "At most this many duplicate edges located per result of a SARIF log; "
                   "default 1000")
        ->type_name("N");
    app.add_flag("--quiet", options.quiet,
                 "Text: show only problems (objects with duplicate edges, runs that did not "
                 "finish, files that could not be read) and the summary");
    app.add_option("--summary-json", summaryJson,
                   "Also write the run's summary to this file, "
                   "as one JSON object")
        ->type_name("FILE");
    app.add_option("-j,--jobs", options.jobs,
                   "Check this many files at once, each in a job of its own; default: one for "
                   "each processor")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    app.add_flag("--check", options.check,
                 "Exit with status 1 when any object has duplicate edges");
    app.add_option("--fail-on", options.failOn,
                   "With --check: status 1 only when an object has at least this many "
                   "duplicate pairs; default 1")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    // The program starts itself with it to run a job (job_runner.h); not for
    // users, so not in the help.
    app.add_flag("--job-worker", options.jobWorker)->group("");
    app.add_flag("--no-progress", options.noProgress, "Do not draw the progress bar");
    app.add_option("--plugin", options.plugin,
                   "The plug-in library; default: the one beside "
                   "this program")
        ->type_name("PATH");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            std::cout << app.help();
            return 0;
        }
        std::cerr << "tessarin-host: " << error.what() << "\n"
                  << "Run tessarin-host --help for the options.\n";
        return 2;
    }
    if (!filesFrom.empty()) {
        options.filesFrom = filesFrom;
    }
    if (!output.empty()) {
        options.output = output;
    }
    if (!summaryJson.empty()) {
        options.summaryJson = summaryJson;
    }
    if (app.count("--threshold-rel")) {
        XSI::CValue value(Utf8ToWide(thresholdRel).c_str());
        value.ChangeType(XSI::CValue::siDouble);
        options.thresholdRel = static_cast<double>(value);
    }
    options.format = format == "json" || options.json ? ReportFormat::Json
                     : format == "sarif"              ? ReportFormat::Sarif
                                                      : ReportFormat::Text;
    options.json = options.format == ReportFormat::Json;
    if (options.files.empty() && !options.filesFrom && !options.jobWorker) {
        std::cerr << "tessarin-host: no mesh file given\n"
                  << "Run tessarin-host --help for the options.\n";
        return 2;
    }
    if (app.count("--threshold")) {
        options.threshold = threshold;
    }
    return std::nullopt;
}

} // namespace tessarin_host
