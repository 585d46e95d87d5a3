#include "options.h"

#include <CLI/CLI.hpp>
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

} // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& options) {
    CLI::App app(
        "Finds the duplicate edges of the polygon meshes in mesh files (OBJ, OFF, PLY, STL, "
        "glTF): runs "
        "the Tessarin plug-in on each object of each file in a small host, and shows "
        "what the host shows.",
        "tessarin-host");
    // Options look the same everywhere: on Windows CLI11 would also take
    // "/json" for --json, and so a file named from the drive's root, "/...",
    // for an option.
    app.allow_windows_style_options(false);
    std::string threshold;
    app.add_option("files", options.files, "Mesh files (.obj, .off, .ply, .stl, .gltf, .glb)")
        ->type_name("FILE");
    app.add_option("--threshold", threshold,
                   "The command's argument: how far apart, in each coordinate, two edges' ends "
                   "may lie and still match (strictly less). Default: the command's own, 0.001")
        ->type_name("VALUE")
        ->check(CLI::Validator(CheckThreshold, "NUMBER"));
    app.add_flag("--json", options.json, "One JSON object per examined object (JSON Lines)");
    app.add_flag("--check", options.check,
                 "Exit with status 1 when any object has duplicate edges");
    app.add_flag("--no-progress", options.noProgress, "Do not draw the progress bar");
    app.add_flag("--no-join", options.noJoin,
                 "Check the vertices of STL and glTF files as the file stores them, instead of "
                 "joining those of the very same position");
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
    if (options.files.empty()) {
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
