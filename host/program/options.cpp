#include "options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>

#include "text_encoding.h"
#include "xsi_value.h"

namespace tessarin_host {

namespace {

// Whether `text` is written as a number that a double cannot hold: "1e309",
// "1e-400".
bool IsOutOfRange(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, last - first + 1);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    double number = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc::result_out_of_range && stop == text.data() + text.size();
}

// The number is read by the host's own conversion, which the command uses
// too. A text that is not a number the command would refuse on every run; a
// number that is not positive it would take, and match nothing, since edges
// match only where they differ by strictly less than the threshold.
std::string CheckThreshold(const std::string& text) {
    const std::string quoted = "\"" + text + "\"";
    XSI::CValue value(Utf8ToWide(text).c_str());
    if (value.ChangeType(XSI::CValue::siDouble) != XSI::CStatus::OK) {
        if (IsOutOfRange(text)) {
            return quoted + " is out of range: a threshold lies between about 5e-324 and 1.8e308";
        }
        return quoted + " is not a number";
    }
    const double threshold = value;
    if (std::isnan(threshold)) {
        return quoted + " is not a number";
    }
    if (!(threshold > 0)) {
        return quoted + " is not a positive number: edges match where they differ by strictly "
                        "less than the threshold, so no edge would match";
    }
    return "";
}

std::string CheckNotEmpty(const std::string& text) {
    return text.empty() ? "the value is empty" : "";
}

// "--plugin=" with nothing after the "=" would take the next argument as its
// value.
std::optional<std::string> FindEmptyValue(const CLI::App& app, int argc, const char* const* argv) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        if (argument == "--") {
            break;
        }
        if (argument.size() > 3 && argument.starts_with("--") && argument.ends_with("=") &&
            argument.find('=') == argument.size() - 1) {
            const std::string name(argument.substr(0, argument.size() - 1));
            const CLI::Option* option = app.get_option_no_throw(name);
            if (option && option->get_items_expected_min() > 0) {
                return name;
            }
        }
    }
    return std::nullopt;
}

int UsageError(const std::string& message) {
    std::cerr << "tessarin-host: " << message << "\n"
              << "Run tessarin-host --help for the options.\n";
    return 2;
}

} // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options,
                                CheckedOutput& output) {
    CLI::App app("Finds the duplicate edges of the polygon meshes in OBJ and OFF files: runs "
                 "the Tessarin plug-in on each object of each file in a small host, and shows "
                 "what the host shows.",
                 "tessarin-host");
    // Options look the same everywhere: on Windows CLI11 would also take
    // "/json" for --json, and so a file named from the drive's root, "/...",
    // for an option.
    app.allow_windows_style_options(false);
    std::string threshold;
    app.add_option("files", options.files, "Mesh files (.obj, .off)")->type_name("FILE");
    app.add_option("--threshold", threshold,
                   "The command's argument, a positive number: how far apart, in each "
                   "coordinate, two edges' ends may lie and still match (strictly less). "
                   "Default: the command's own, 0.001")
        ->type_name("VALUE")
        ->check(CLI::Validator(CheckThreshold, "NUMBER"));
    app.add_flag("--json", options.json, "One JSON object per examined object (JSON Lines)");
    app.add_flag("--check", options.check,
                 "Exit with status 1 when any object has duplicate edges");
    app.add_flag("--no-progress", options.noProgress, "Do not draw the progress bar");
    app.add_option("--plugin", options.plugin,
                   "The plug-in library; a name without a folder is in the current folder. "
                   "Default: the one beside this program")
        ->type_name("PATH")
        ->check(CLI::Validator(CheckNotEmpty, ""));
    if (std::optional<std::string> option = FindEmptyValue(app, argc, argv)) {
        return UsageError(*option + ": the value is empty");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            output.Write(app.help());
            if (output.Failed()) {
                std::cerr << "error: cannot write the help to " << output.Name() << ": "
                          << output.Failure() << "\n";
                return 2;
            }
            return 0;
        }
        return UsageError(error.what());
    }
    if (options.files.empty()) {
        return UsageError("no mesh file given");
    }
    if (app.count("--threshold")) {
        options.threshold = threshold;
    }
    return std::nullopt;
}

} // namespace tessarin_host
