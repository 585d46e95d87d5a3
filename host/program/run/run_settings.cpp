#include "run_settings.h"

#include <cstdio>
#include <exception>

#include "mesh_findings.h"
#include "plugin_location.h"
#include "plugin_names.h"
#include "program_arguments.h"
#include "standin.h"
#include "text_scan.h"
#include "xsi_value.h"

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
        settings.duplicates.mends =
            options.meshChecks & (kUnweldedVertices | kZeroLengthEdges | kDoubledFaces);
        settings.duplicates.dropDoubledFaces = options.dropDoubledFaces;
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
        std::fprintf(stderr, "error: %s\n", ShownName(error.what()).c_str());
        return std::nullopt;
    }
}

double DefaultThreshold(const std::wstring& plugin) {
    for (const standin::PluginView& view : standin::Plugins()) {
        for (const standin::CommandView& command : view.commands) {
            if (view.name == plugin && command.name == kCommandName && !command.arguments.empty()) {
                XSI::CValue value = command.arguments[0].defaultValue;
                value.ChangeType(XSI::CValue::siDouble);
                return static_cast<double>(value);
            }
        }
    }
    return 0;
}

} // namespace tessarin_host
