/*
 * Turns the command line into Options, or into an exit status where the program has to stop at
 * once. While CLI11 parses, validators judge the text of each value by itself; rules that join
 * several options are checked after the parse, when all of them are known. Many values land in
 * local strings first and are copied only when their option was given, so that an optional without
 * a value means that the user did not name it. A usage error gives status 2, the help gives 0 once
 * it is written, and no status means that the run goes on.
 */
#include "options.h"
#include "placed_findings.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>

#include "error_lines.h"
#include "host_number.h"
#include "sarif_output.h"

namespace tessarin_host {

namespace {

// The number is read by the host's own conversion, which the command uses
// too. A text that is not a number the command would refuse on every run; a
// number that is not positive it would take, and match nothing, since edges
// match only where they differ by strictly less than the threshold; an
// infinite one would match every pair, and could not be written in JSON.
std::string CheckThreshold(const std::string& text) {
    const std::string quoted = "\"" + text + "\"";
    const std::optional<double> number = HostNumber(text);
    if (!number) {
        // HostNumber gives none for both kinds of bad text, so a second look picks the message:
        // "1e309" is out of range, "abc" is not a number.
        if (IsBeyondDouble(text)) {
            return quoted + " is out of range: a threshold lies between about 5e-324 and 1.8e308";
        }
        return quoted + " is not a number";
    }
    const double threshold = *number;
    // The host reads "nan" as a number, so it gets this far. It must be caught before the next
    // test, which it would fail too, with a message about its sign.
    if (std::isnan(threshold)) {
        return quoted + " is not a number";
    }
    // Zero and negative numbers end here, a negative infinity among them, so the test for infinity
    // below meets only the positive one.
    if (!(threshold > 0)) {
        return quoted + " is not a positive number: edges match where they differ by strictly "
                        "less than the threshold, so no edge would match";
    }
    if (std::isinf(threshold)) {
        return quoted + " is not a finite number: every edge would match every other";
    }
    // To CLI11 an empty text from a validator means that the value is good; any other text is the
    // error it shows.
    return "";
}

// The most that a count may be: more than any run holds, and the same on
// every platform.
constexpr long long kLargestCount = 1'000'000'000;

// A count, a whole number from `lowest` to kLargestCount written in digits:
// a negative or huge number is not taken for some other one.
CLI::Validator WholeNumberFrom(long long lowest) {
    return CLI::Validator(
        [lowest](const std::string& text) -> std::string {
            long long number = 0;
            // from_chars takes no leading blank and no "+", and stops at the first character that
            // is no digit. The value is good only if it stopped at the very end: "12" passes,
            // "12x" does not. A number too large for long long comes back as an error.
            const auto [stop, error] =
                std::from_chars(text.data(), text.data() + text.size(), number);
            // The range alone would let "-0" through where `lowest` is 0, as it reads as 0.
            const bool digits = !text.empty() && text[0] != '-';
            if (error == std::errc() && stop == text.data() + text.size() && digits &&
                number >= lowest && number <= kLargestCount) {
                return "";
            }
            return "\"" + text + "\" is not a whole number from " + std::to_string(lowest) +
                   " to " + std::to_string(kLargestCount);
        },
        "N");
}

// Catches a value given as an empty argument of its own, as in --output "". The form "--output="
// is left to FindEmptyValue.
std::string CheckNotEmpty(const std::string& text) {
    return text.empty() ? "the value is empty" : "";
}

// "--plugin=" with nothing after the "=" would take the next argument as its
// value.
std::optional<std::string> FindEmptyValue(const CLI::App& app, int argc, const char* const* argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        // After "--" each argument is a file name, even one that looks like an option.
        if (argument == "--") {
            break;
        }
        // The first "=" must also be the last character: "--plugin=" is caught, while
        // "--plugin=a=" has the value "a=" and passes. The shortest text that can match is "--x=",
        // four characters long.
        if (argument.size() > 3 && argument.starts_with("--") && argument.ends_with("=") &&
            argument.find('=') == argument.size() - 1) {
            const std::string name(argument.substr(0, argument.size() - 1));
            // Null for a name that is no option; the parse then reports it.
            const CLI::Option* option = app.get_option_no_throw(name);
            // A flag needs no value and so takes nothing from the next argument; only options that
            // need one are reported.
            if (option && option->get_items_expected_min() > 0) {
                return name;
            }
        }
    }
    return std::nullopt;
}

// "I/N": two whole numbers with 1 <= I <= N.
std::optional<Options::Shard> ShardOf(const std::string& text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    Options::Shard shard;
    const char* end = text.data() + text.size();
    auto [indexEnd, indexError] = std::from_chars(text.data(), text.data() + slash, shard.index);
    auto [countEnd, countError] = std::from_chars(text.data() + slash + 1, end, shard.count);
    // Both numbers must fill their side of the slash to the last character. "3/8" gives 3 and 8;
    // "3/8/2" fails because the count stops at the second slash, "/8" because the index has no
    // digits, and "5/4" because the index passes the count. The count needs no lower bound of its
    // own, since it is at least the index, which is at least 1.
    if (indexError != std::errc() || countError != std::errc() || indexEnd != text.data() + slash ||
        countEnd != end || shard.index < 1 || shard.index > shard.count) {
        return std::nullopt;
    }
    return shard;
}

// Uses the parser that later makes the shard, so a text that passes here gives a value there.
std::string CheckShard(const std::string& text) {
    return ShardOf(text) ? ""
                         : "\"" + text + "\" is not a shard I/N of whole numbers with 1 <= I <= N";
}

int UsageError(const std::string& message) {
    std::cerr << "tessarin-host: " << message << "\n"
              << "Run tessarin-host --help for the options.\n";
    return 2;
}

} // namespace

// CLI11 writes straight into those members of `options` that are bound to an option, so `options`
// may be partly filled when a status is returned. `output` is used only for the help.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options,
                                CheckedOutput& output) {
    CLI::App app("Finds the duplicate edges of the polygon meshes in OBJ, OFF, PLY, STL and "
                 "glTF files, and in the folders of them: runs the Tessarin plug-in on each "
                 "object of each file in a small host, and shows what the host shows.",
                 "tessarin-host");
    // Options look the same everywhere: on Windows CLI11 would also take
    // "/json" for --json, and so a file named from the drive's root, "/...",
    // for an option.
    app.allow_windows_style_options(false);
    // The options are bound to these locals by reference, and the parse fills them, so they must
    // live until the values have been copied at the end.
    std::string threshold;
    std::string thresholdRel;
    std::string format = "text";
    bool json = false;
    std::string filesFrom;
    std::string outputFile;
    std::string summaryJson;
    app.add_option("files", options.files,
                   "Mesh files (.obj, .off, .ply, .stl, .gltf, .glb), and folders, whose mesh "
                   "files are checked in byte order of their paths")
        ->type_name("FILE|FOLDER");
    app.add_option("--files-from", filesFrom,
                   "Also check the files and folders named in this file, one a line; - for the "
                   "standard input")
        ->type_name("LIST")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    auto* thresholdOption =
        app.add_option("--threshold", threshold,
                       "The command's argument, a positive number: how far apart, in each "
                       "coordinate, two edges' ends may lie and still match (strictly less). "
                       "Default: the command's own, 0.001")
            ->type_name("VALUE")
            ->check(CLI::Validator(CheckThreshold, "NUMBER"));
    // The same rule as for --threshold fits a fraction: with 0 each threshold would be 0, and no
    // edge would match. The two options exclude each other, as each sets the threshold.
    app.add_option("--threshold-rel", thresholdRel,
                   "Instead, each object's threshold is this fraction of the diagonal of its "
                   "bounding box, e.g. 1e-5")
        ->type_name("F")
        ->check(CLI::Validator(CheckThreshold, "NUMBER"))
        ->excludes(thresholdOption);
    // Kept so that --format can exclude it: the two together are refused, and neither has to win
    // over the other.
    auto* jsonFlag =
        app.add_flag("--json", json, "One JSON object per examined object (JSON Lines)");
    app.add_option("--format", format,
                   "text (the default), json (as --json), or sarif: one SARIF 2.1.0 log of the "
                   "whole run")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json", "sarif"}))
        ->excludes(jsonFlag);
    app.add_option(
           "--output", outputFile,
           "Write the reports (or the SARIF log) to this file instead of the standard output")
        ->type_name("FILE")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    app.add_option("--max-locations", options.maxLocations,
                   "At most this many duplicate pairs listed for each object with --locations "
                   "(default 1000), and duplicate edges located in each result of a SARIF log "
                   "(default 100, what code scanning shows; at most 1000)")
        ->type_name("N")
        ->check(WholeNumberFrom(0));
    app.add_flag("--locations", options.locations,
                 "List each object's duplicate pairs: both edges, their vertices as the file "
                 "numbers them, the place of the first face using each, and how far apart they "
                 "lie (JSON: all up to --max-locations; text: the first 5)");
    std::string overlay;
    std::string fix;
    std::string html;
    app.add_option("--overlay", overlay,
                   "Write, for each file with duplicates, FOLDER/<name>.duplicates.obj: its "
                   "duplicate edges as lines, to show over the file in any viewer")
        ->type_name("FOLDER")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    app.add_option(
           "--fix", fix,
           "Write, for each OBJ, OFF or PLY file with something to mend, a welded copy of the "
           "same name in FOLDER: the ends of each duplicate pair, of each zero-length edge and "
           "each group of unwelded vertices (as --checks names them) joined in its faces, "
           "every other line as it was; doubled faces stay, with a warning")
        ->type_name("FOLDER")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    app.add_flag("--fix-drop-doubled-faces", options.dropDoubledFaces,
                 "With --fix: leave out the later face of each doubled pair in the copy, "
                 "keeping the first in file order (OBJ and OFF)");
    app.add_flag("--force", options.force,
                 "Write overlays and welded copies over files that are there already (never over "
                 "a file being checked)");
    app.add_option("--html", html,
                   "Also write one HTML page of the whole run, with a 3D view of each object's "
                   "duplicates")
        ->type_name("FILE")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    app.add_flag("--quiet", options.quiet,
                 "Text: show only problems (objects with duplicate edges, runs that did not "
                 "finish, files that could not be read) and the summary");
    app.add_option("--summary-json", summaryJson,
                   "Also write the run's summary to this file, as one JSON object")
        ->type_name("FILE")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    app.add_option("-j,--jobs", options.jobs,
                   "Check this many files at once, each in a job of its own; default: one for "
                   "each processor. Files too few or too small to pay for jobs (about 1 MiB "
                   "a job) are checked in the program itself")
        ->type_name("N")
        ->check(WholeNumberFrom(1));
    std::string checks;
    app.add_option("--checks", checks,
                   "Check for these, comma-separated: duplicate-edges (the command's own check, "
                   "always run), reversed-copies, doubled-faces, unwelded-vertices, "
                   "zero-length-edges; default all, e.g. --checks duplicate-edges,doubled-faces")
        ->type_name("LIST")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    app.add_flag("--check", options.check,
                 "Exit with status 1 when any object has duplicate edges or any finding that "
                 "--checks names");
    // Starts from 1, since each object has at least 0 pairs and would fail the check.
    app.add_option("--fail-on", options.failOn,
                   "With --check: status 1 only when an object has at least this many duplicate "
                   "pairs, or this many items of a finding that --checks names; default 1")
        ->type_name("N")
        ->check(WholeNumberFrom(1));
    std::string shard;
    app.add_option("--shard", shard,
                   "Check only shard I of N (I from 1) of the whole file list, balanced by file "
                   "size; --summary-json then writes the shard's manifest for "
                   "tessarin-host merge")
        ->type_name("I/N")
        ->check(CLI::Validator(CheckShard, ""));
    std::string baseline;
    app.add_option("--baseline", baseline,
                   "A previous run's JSON Lines: each record says how its object compares "
                   "(new, worse, unchanged, better), and with --check only new or worse objects "
                   "fail it")
        ->type_name("OLD.jsonl")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    // The program starts itself with it to run a job (job_runner.h); not for
    // users, so not in the help.
    app.add_flag("--job-worker", options.jobWorker)->group("");
    app.add_flag("--no-progress", options.noProgress, "Do not draw the progress bar");
    app.add_flag("--list-files", options.listFiles,
                 "Print the files that the run would check, folders walked, one a line, as "
                 "--files-from reads them, and check nothing");
    app.add_flag("--no-join", options.noJoin,
                 "Check the vertices of STL and glTF files as the file stores them, instead of "
                 "joining those of the very same position");
    app.add_option("--plugin", options.plugin,
                   "The plug-in library; a name without a folder is in the current folder. "
                   "Default: the one beside this program")
        ->type_name("PATH")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    // Has to come after the options are added, since it looks their names up, and before the
    // parse: in "--plugin= a.obj" the parse would take a.obj as the plug-in and lose it as a mesh
    // file.
    if (std::optional<std::string> option = FindEmptyValue(app, argc, argv)) {
        return UsageError(*option + ": the value is empty");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 throws for --help as well, with the exit code of success. The help goes through
        // `output` so that a failed write ends with status 2 and not as a success.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            output.Write(app.help());
            if (output.Failed()) {
                WriteErrorLine(stderr, "cannot write the help to " + output.Name() + ": " +
                                           output.Failure());
                return 2;
            }
            return 0;
        }
        return UsageError(error.what());
    }
    // The count, and not the text, tells whether an option was given; the members of options left
    // out stay as they were.
    if (app.count("--files-from")) {
        options.filesFrom = filesFrom;
    }
    if (app.count("--output")) {
        options.output = outputFile;
    }
    if (app.count("--summary-json")) {
        options.summaryJson = summaryJson;
    }
    if (app.count("--overlay")) {
        options.overlay = overlay;
    }
    if (app.count("--fix")) {
        options.fix = fix;
    }
    if (app.count("--html")) {
        options.html = html;
    }
    if (app.count("--shard")) {
        // Has a value here, since CheckShard refused any text that ShardOf cannot read.
        options.shard = ShardOf(shard);
    }
    if (app.count("--baseline")) {
        options.baseline = baseline;
    }
    if (app.count("--checks")) {
        try {
            // The names in the list are checked only here, after the parse, so a refusal has to be
            // turned into a usage error by hand. Without --checks the default of `options` stands.
            options.meshChecks = MeshChecksOfList(checks);
        } catch (const std::invalid_argument& error) {
            return UsageError(std::string("--checks: ") + error.what());
        }
    }
    // A job gets its files from the run that started it, so it needs none on its command line.
    // With --files-from the list counts as given here, even if it later turns out to name nothing.
    if (options.files.empty() && !options.filesFrom && !options.jobWorker) {
        return UsageError("no mesh file given");
    }
    // Refused, since the flag would have no copy to work on and the user would see no effect.
    if (options.dropDoubledFaces && !options.fix) {
        return UsageError("--fix-drop-doubled-faces: it drops faces in the copies of --fix, "
                          "which is not given");
    }
    // Kept as the text that was typed, not as the number: the command takes a text and reads it by
    // the same conversion that CheckThreshold used, so it gets the very number that was checked.
    if (app.count("--threshold")) {
        options.threshold = threshold;
    }
    if (app.count("--threshold-rel")) {
        // A number this time, since it is not passed on as it is but multiplied by each object's
        // diagonal: 1e-5 of a diagonal of 200 is a threshold of 0.002. The validator has read the
        // same text already, so value() does not throw.
        options.thresholdRel = HostNumber(thresholdRel).value();
    }
    // --json leaves `format` at "text", so the flag has to be asked as well. IsMember lets only
    // three names through, which leaves "text" for the last case.
    options.format = format == "json" || json ? ReportFormat::Json
                     : format == "sarif"      ? ReportFormat::Sarif
                                              : ReportFormat::Text;
    // One option serves two outputs with different limits, so its default and its upper bound can
    // be settled only once the format is known. A larger number is refused and not cut down, so
    // the user learns of the limit; the other formats keep the wide range of the validator.
    if (options.format == ReportFormat::Sarif) {
        if (!app.count("--max-locations")) {
            options.maxLocations = kDefaultSarifLocations;
        } else if (options.maxLocations > kMaxSarifLocations) {
            return UsageError("--max-locations: " + std::to_string(options.maxLocations) +
                              " is more than a SARIF result may hold: at most " +
                              std::to_string(kMaxSarifLocations));
        }
    }
    return std::nullopt;
}

} // namespace tessarin_host
