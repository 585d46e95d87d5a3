/*
 * Prepares a run in steps that depend on each other: the plug-in is found and loaded, the name
 * that loading returns is used to look up the command's default threshold, and that number goes
 * into the settings with the options. A plug-in that fails to load ends in an error line and an
 * empty result, not in an exception.
 */
#include "run_settings.h"

#include <cstdio>
#include <exception>

#include "error_lines.h"
#include "host_number.h"
#include "mesh_findings.h"
#include "plugin_location.h"
#include "plugin_names.h"
#include "program_arguments.h"
#include "standin.h"
#include "text_scan.h"

namespace tessarin_host {

namespace fs = std::filesystem;

CheckSettings SettingsOf(const Options& options, double defaultThreshold) {
    CheckSettings settings;
    settings.threshold = options.threshold;
    settings.thresholdRel = options.thresholdRel;
    settings.defaultThreshold = defaultThreshold;
    // A SARIF log stands alone.
    settings.reports = options.format == ReportFormat::Sarif  ? ReportKind::None
                       : options.format == ReportFormat::Json ? ReportKind::JsonLines
                       : options.quiet                        ? ReportKind::Quiet
                                                              : ReportKind::Text;
    // One option sets several limits, each only where its output is wanted: locations per result
    // for SARIF, pairs for the HTML page, listed pairs for --locations. The limit for findings is
    // set in every case.
    settings.maxLocations = options.format == ReportFormat::Sarif ? options.maxLocations : 0;
    settings.joinVertices = !options.noJoin;
    settings.meshChecks = options.meshChecks;
    settings.findingItems = options.maxLocations;
    if (options.html) {
        settings.pagePairs = options.maxLocations;
    }
    if (options.locations) {
        settings.duplicates.listedPairs = options.maxLocations;
    }
    if (options.overlay) {
        settings.duplicates.overlays = ArgumentPath(*options.overlay);
    }
    if (options.fix) {
        settings.duplicates.weldedCopies = ArgumentPath(*options.fix);
        // Keeps just the three kinds of finding named here, and of those only the ones that the
        // run checks: a kind missing from `meshChecks` is missing from `mends` too.
        settings.duplicates.mends =
            options.meshChecks & (kUnweldedVertices | kZeroLengthEdges | kDoubledFaces);
        settings.duplicates.dropDoubledFaces = options.dropDoubledFaces;
    }
    // Set outside both branches, since it concerns overlays as well as welded copies.
    settings.duplicates.force = options.force;
    return settings;
}

fs::path PluginOf(const Options& options, const char* argv0) {
    return options.plugin.empty() ? DefaultPluginPath(argv0)
                                  : PluginPathFromArgument(options.plugin);
}

std::optional<std::wstring> LoadPluginOf(const Options& options, const char* argv0) {
    return LoadPluginFrom(PluginOf(options, argv0));
}

std::optional<std::wstring> LoadPluginFrom(const fs::path& path) {
    try {
        return standin::LoadPlugin(PathText(path));
    } catch (const std::exception& error) {
        // It names the plug-in's path, twice with the system's reason.
        WriteErrorLine(stderr, ShownName(error.what()));
        return std::nullopt;
    }
}

double DefaultThreshold(const std::wstring& plugin) {
    for (const standin::PluginView& view : standin::Plugins()) {
        for (const standin::CommandView& command : view.commands) {
            // The threshold is the command's first argument. A command without arguments is passed
            // over, and a default that is not read as a number gives 0, as does finding no such
            // command.
            if (view.name == plugin && command.name == kCommandName && !command.arguments.empty()) {
                return HostNumber(command.arguments[0].defaultValue).value_or(0);
            }
        }
    }
    return 0;
}

} // namespace tessarin_host
