#include "run_settings.h"

#include <cstdio>
#include <exception>

#include "error_lines.h"
#include "host_number.h"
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
    settings.json = options.format == ReportFormat::Json;
    settings.quiet = options.quiet;
    // A SARIF log stands alone.
    settings.noReports = options.format == ReportFormat::Sarif;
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
    }
    settings.duplicates.force = options.force;
    return settings;
}

fs::path PluginOf(const Options& options, const char* argv0) {
    return options.plugin.empty() ? DefaultPluginPath(argv0)
                                  : PluginPathFromArgument(options.plugin);
}

std::optional<std::wstring> LoadPluginOf(const Options& options, const char* argv0) {
    try {
        return standin::LoadPlugin(PathText(PluginOf(options, argv0)));
    } catch (const std::exception& error) {
        // It names the plug-in's path, twice with the system's reason.
        WriteErrorLine(stderr, ShownName(error.what()));
        return std::nullopt;
    }
}

double DefaultThreshold(const std::wstring& plugin) {
    for (const standin::PluginView& view : standin::Plugins()) {
        for (const standin::CommandView& command : view.commands) {
            if (view.name == plugin && command.name == kCommandName && !command.arguments.empty()) {
                return HostNumber(command.arguments[0].defaultValue).value_or(0);
            }
        }
    }
    return 0;
}

} // namespace tessarin_host
