/*
 * Turns the settings of a check into one flat JSON object for the settings frame, and such bytes
 * back into settings. The helpers come in pairs, one for each direction, with null standing for an
 * optional that holds nothing. Writer and reader must name the same keys: a key that the writer
 * lacks makes the reader throw. Fields without a key here keep the defaults of a new
 * JobCheckSettings.
 */
#include "job_check_settings.h"

#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "program_arguments.h"

namespace tessarin_host {

namespace {

using Json = nlohmann::json;

// Texts go as bytes: a name that is not UTF-8 reaches the job as it is.
Json BytesJson(const std::string& text) {
    // The library makes an array of numbers of this vector: "a/b" becomes [97,47,98]. As a JSON
    // string, a text that is not UTF-8 would make dump() throw.
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::string TextOf(const Json& json) {
    const auto bytes = json.get<std::vector<unsigned char>>();
    return std::string(bytes.begin(), bytes.end());
}

// Texts take this overload, since a plain function wins over a template that fits equally well;
// through the template below they would go as JSON strings. An empty text goes as [], which keeps
// it apart from none.
Json OptionalJson(const std::optional<std::string>& text) {
    return text ? BytesJson(*text) : Json(nullptr);
}

template <typename T> Json OptionalJson(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

std::optional<std::string> OptionalTextOf(const Json& json) {
    return json.is_null() ? std::nullopt : std::optional(TextOf(json));
}

template <typename T> std::optional<T> OptionalOf(const Json& json) {
    return json.is_null() ? std::nullopt : std::optional<T>(json.get<T>());
}

Json PathJson(const std::optional<std::filesystem::path>& path) {
    return path ? BytesJson(PathText(*path)) : Json(nullptr);
}

std::optional<std::filesystem::path> PathOf(const Json& json) {
    return json.is_null() ? std::nullopt : std::optional(ArgumentPath(TextOf(json)));
}

} // namespace

std::string JobCheckSettingsBytes(const JobCheckSettings& settings) {
    const CheckSettings& check = settings.check;
    // The braces become an object only because each row is a pair that starts with a string; one
    // row of another shape would make the whole an array, in which the reader finds no key.
    const Json json = {
        {"threshold", OptionalJson(check.threshold)},
        {"thresholdRel", OptionalJson(check.thresholdRel)},
        {"defaultThreshold", check.defaultThreshold},
        {"reports", static_cast<int>(check.reports)},
        {"maxLocations", check.maxLocations},
        {"pagePairs", OptionalJson(check.pagePairs)},
        {"joinVertices", check.joinVertices},
        {"listedPairs", OptionalJson(check.duplicates.listedPairs)},
        {"overlays", PathJson(check.duplicates.overlays)},
        {"weldedCopies", PathJson(check.duplicates.weldedCopies)},
        {"mends", check.duplicates.mends},
        {"dropDoubledFaces", check.duplicates.dropDoubledFaces},
        {"force", check.duplicates.force},
        {"meshChecks", check.meshChecks},
        {"findingItems", check.findingItems},
        {"plugin", BytesJson(settings.plugin)},
        {"baseline", OptionalJson(settings.baseline)},
        {"progress", settings.progress},
    };
    return json.dump();
}

JobCheckSettings JobCheckSettingsOfBytes(const std::string& bytes) {
    try {
        const Json json = Json::parse(bytes);
        JobCheckSettings settings;
        CheckSettings& check = settings.check;
        check.threshold = OptionalTextOf(json.at("threshold"));
        check.thresholdRel = OptionalOf<double>(json.at("thresholdRel"));
        check.defaultThreshold = json.at("defaultThreshold").get<double>();
        // Checked before the cast, which would take any number. The test holds only while Text is
        // the first report kind and None the last.
        const int reports = json.at("reports").get<int>();
        if (reports < static_cast<int>(ReportKind::Text) ||
            reports > static_cast<int>(ReportKind::None)) {
            // Not a Json::exception, so it passes the catch below and keeps its own words.
            throw std::invalid_argument("no report kind is " + std::to_string(reports));
        }
        check.reports = static_cast<ReportKind>(reports);
        check.maxLocations = json.at("maxLocations").get<std::size_t>();
        check.pagePairs = OptionalOf<std::size_t>(json.at("pagePairs"));
        check.joinVertices = json.at("joinVertices").get<bool>();
        check.duplicates.listedPairs = OptionalOf<std::size_t>(json.at("listedPairs"));
        check.duplicates.overlays = PathOf(json.at("overlays"));
        check.duplicates.weldedCopies = PathOf(json.at("weldedCopies"));
        check.duplicates.mends = json.at("mends").get<unsigned>();
        check.duplicates.dropDoubledFaces = json.at("dropDoubledFaces").get<bool>();
        check.duplicates.force = json.at("force").get<bool>();
        check.meshChecks = json.at("meshChecks").get<unsigned>();
        check.findingItems = json.at("findingItems").get<std::size_t>();
        settings.plugin = TextOf(json.at("plugin"));
        settings.baseline = OptionalTextOf(json.at("baseline"));
        settings.progress = json.at("progress").get<bool>();
        return settings;
    } catch (const Json::exception& error) {
        // Bad JSON, a missing key and a value of the wrong type all end here, so callers meet one
        // type of exception.
        throw std::invalid_argument(std::string("job settings that no run sent: ") + error.what());
    }
}

} // namespace tessarin_host
