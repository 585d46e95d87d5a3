/*
 * Turns the outcomes of a run into the JSON text of a SARIF log. SarifLog walks the files in
 * order, builds a JSON result for each thing worth reporting and hands them to SarifLogOfResults,
 * which also takes results made earlier. That second step trims them to the limit, adds the rule
 * list and the invocation, and writes the text. Results name their rule by number as well as by
 * id, so the ruleIndex values in the builders must stay in step with the rule list. Trimming reads
 * back keys that the builders set, which ties the two halves together as well.
 */
#include "sarif_output.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "mesh_findings.h"
#include "placed_findings.h"
#include "text_encoding.h"

namespace tessarin_host {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Locations carry this as their uriBaseId and the run defines it in originalUriBaseIds; the two
// must be the same string, or a reader cannot resolve the relative URIs.
constexpr const char* kSourceRoot = "%SRCROOT%";

// The generic form has forward slashes on every platform, which the tests for "../" in FileUri and
// the URIs themselves rely on. The copy is needed because a std::u8string does not convert to a
// std::string.
std::string Utf8(const fs::path& path) {
    std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

std::string AbsoluteFileUri(const fs::path& path) {
    std::string text = Utf8(path);
    // file:///C:/assets on Windows, file:///assets elsewhere.
    if (text.empty() || text[0] != '/') {
        // A Windows path starts with its drive, so it needs this slash for the empty host part of
        // the URI: "C:/assets" becomes "/C:/assets".
        text = '/' + text;
    }
    std::string uri = "file://" + PercentEncoded(text);
    // The drive's colon stays as it is.
    if (uri.size() > 12 && uri.compare(9, 3, "%3A") == 0) {
        uri.replace(9, 3, ":");
    }
    return uri;
}

// The base id is added only when FileUri found the file below the source root; an absolute URI
// stands by itself and gets none.
Json ArtifactLocation(const std::string& file, const fs::path& sourceRoot) {
    auto [uri, relative] = FileUri(file, sourceRoot);
    Json location = {{"uri", uri}};
    if (relative) {
        location["uriBaseId"] = kSourceRoot;
    }
    return location;
}

Json Location(const std::string& file, std::size_t line, const fs::path& sourceRoot) {
    Json physical = {{"artifactLocation", ArtifactLocation(file, sourceRoot)}};
    if (line > 0) {
        physical["region"] = {{"startLine", line}};
    }
    return {{"physicalLocation", physical}};
}

// Gives, for example, "edge 7 (vertices 3 and 4), duplicate of edge 2". A negative partner means
// that none is known, and the last clause is dropped.
std::string EdgeText(const DuplicateEdgeLocation& edge) {
    std::string text = "edge " + std::to_string(edge.edge) + " (vertices " +
                       std::to_string(edge.vertices[0]) + " and " +
                       std::to_string(edge.vertices[1]) + ")";
    if (edge.partner >= 0) {
        text += ", duplicate of edge " + std::to_string(edge.partner);
    }
    return text;
}

Json Rule(const char* id, const char* name, const char* text, const char* help,
          const SarifTool& tool) {
    Json rule = {{"id", id},
                 {"name", name},
                 {"shortDescription", {{"text", text}}},
                 {"help", {{"text", help}}}};
    // Without a documentation page the key is left out, since the fragment alone would be no
    // usable link.
    if (!tool.docsUri.empty()) {
        rule["helpUri"] = tool.docsUri + "#the-sarif-log";
    }
    return rule;
}

std::string Plural(long long count, const char* one, const char* many) {
    return WithThousands(count) + ' ' + (count == 1 ? one : many);
}

// The same for the same file, object and counts, whatever else changes.
Json Fingerprints(const char* rule, const std::string& uri, const std::string& object,
                  const std::string& counts) {
    // The zero bytes keep the parts apart, so that file "ab" with object "c" and file "a" with
    // object "bc" give different keys. A change to the order of the parts or to the separators
    // changes every fingerprint, and results would no longer match those of earlier logs; the
    // "/v1" in the key's name marks the scheme.
    std::string key = std::string(rule) + '\0' + uri + '\0' + object + '\0' + counts;
    return {{"tessarinObject/v1", StableHash(key)}};
}

// "updated" for an object whose count changed either way.
const char* BaselineState(const std::string& baseline) {
    // SARIF has no words for worse or better, so both fall through to "updated". Callers pass only
    // a baseline that is not empty.
    return baseline == "new" ? "new" : baseline == "unchanged" ? "unchanged" : "updated";
}

// Builds the one result for an object's duplicate edges, however many there are. The located edges
// are written twice: as locations for people to read, and under properties as plain numbers for
// programs. Rank later reads "duplicatePairs" from those properties, so the key must keep its name
// and stay a number.
Json DuplicatesResult(const FileOutcome& file, const ObjectOutcome& object,
                      const fs::path& sourceRoot) {
    std::string text =
        object.fullName + ": " +
        Plural(object.duplicatePairs, "duplicate edge pair", "duplicate edge pairs") +
        " at threshold " + object.threshold + "; " +
        WithThousands(static_cast<long long>(object.locations.size())) + " of " +
        Plural(object.duplicateEdges, "edge", "edges") + " located";
    Json locations = Json::array();
    Json edges = Json::array();
    for (std::size_t k = 0; k < object.locations.size(); ++k) {
        const DuplicateEdgeLocation& edge = object.locations[k];
        Json location = Location(file.file, edge.line, sourceRoot);
        // The id is the place in the list, which makes it unique within the result.
        location["id"] = k;
        location["message"] = {{"text", EdgeText(edge)}};
        locations.push_back(location);
        Json listed = {{"edge", edge.edge}, {"vertices", {edge.vertices[0], edge.vertices[1]}}};
        if (edge.line > 0) {
            listed["line"] = edge.line;
        }
        if (edge.partner >= 0) {
            listed["duplicateOf"] = edge.partner;
        }
        edges.push_back(listed);
    }
    // The object counts all of its duplicate edges but may hold the places of only some: with
    // 6,400 edges and 100 locations, 6,300 are unlisted. The value is held at 0 or above where it
    // is written.
    const long long unlisted =
        object.duplicateEdges - static_cast<long long>(object.locations.size());
    // The rule index 0 is the place of the duplicate edges rule in SarifLogOfResults. The
    // fingerprint takes the counts as "pairs/edges", such as "3/6", so a change in either one
    // makes a new fingerprint, while the threshold and the edges' lines have no part in it.
    Json result = {
        {"ruleId", kDuplicateEdgesRule},
        {"ruleIndex", 0},
        {"level", "warning"},
        {"message", {{"text", text}}},
        {"locations", locations},
        {"partialFingerprints",
         Fingerprints(kDuplicateEdgesRule, FileUri(file.file, sourceRoot).first, object.fullName,
                      std::to_string(object.duplicatePairs) + '/' +
                          std::to_string(object.duplicateEdges))}};
    // An empty baseline means that the run was not compared with one, and the result then carries
    // no state at all.
    if (!object.baseline.empty()) {
        result["baselineState"] = BaselineState(object.baseline);
    }
    result["properties"] = {{"object", object.fullName},
                            {"threshold", object.threshold},
                            {"duplicatePairs", object.duplicatePairs},
                            {"duplicateEdgeCount", object.duplicateEdges},
                            {"duplicateEdges", edges},
                            {"unlistedEdges", std::max(0LL, unlisted)}};
    return result;
}

// The rules of the program's own findings, after the three above, in the
// order of kMeshFindingNames.
constexpr int kFirstFindingRule = 3;

// The order here is part of the contract: FindingResult works out a rule's index from the place of
// the finding's name, so a new finding needs its rule at the same place. The third rule here,
// "unwelded-vertices", has index 3 + 2 = 5 in the whole list.
Json FindingRules(const SarifTool& tool) {
    Json rules = Json::array();
    rules.push_back(Rule("reversed-copies", "ReversedCopies",
                         "Pairs of edges that lie on each other running opposite ways, within "
                         "the threshold: the mesh is not welded there.",
                         "Vertex 0 of one edge lies within the threshold of vertex 1 of the "
                         "other, and vertex 1 of vertex 0, in each coordinate. Each location "
                         "is one pair; weld its ends and check again.",
                         tool));
    rules.push_back(Rule("doubled-faces", "DoubledFaces",
                         "Pairs of faces that lie on each other, corner on corner, within the "
                         "threshold: lamina or doubled faces.",
                         "The faces have as many corners, matching one to one in some rotation "
                         "and either winding. Each location is one pair; delete one face of "
                         "each (tessarin-host --fix FOLDER --fix-drop-doubled-faces) and check "
                         "again.",
                         tool));
    rules.push_back(Rule("unwelded-vertices", "UnweldedVertices",
                         "Groups of vertices of one object that lie on each other within the "
                         "threshold: the mesh is not welded there.",
                         "Each vertex of a group lies within the threshold of another of it, "
                         "in each coordinate. Weld each group (tessarin-host --fix FOLDER) and "
                         "check again.",
                         tool));
    rules.push_back(Rule("zero-length-edges", "ZeroLengthEdges",
                         "Edges whose two ends lie within the threshold of each other.",
                         "The edge's vertex 0 lies within the threshold of its vertex 1 in "
                         "each coordinate. Collapse the edge (tessarin-host --fix FOLDER) and "
                         "check again.",
                         tool));
    return rules;
}

// The line that an item of a finding stands on: its first edge's or face's
// when a text format gives it; 0 for none.
std::size_t ItemLine(const FindingItem& item) {
    // An edge is preferred to a face, and an item with neither has no place to give. A place of
    // another kind also has a number, but it is no line, so it must not reach the log as one.
    const FacePlace* place = !item.edges.empty()   ? &item.edges[0].place
                             : !item.faces.empty() ? &item.faces[0].place
                                                   : nullptr;
    return place && place->kind == FacePlace::Kind::Line ? static_cast<std::size_t>(place->number)
                                                         : 0;
}

// Builds the result for one of the program's own findings on one object, with a location for each
// of its items. Its properties hold "count" and no "duplicatePairs", so Rank gives it 0: when
// results are trimmed it goes after those of duplicate edges and before the absent ones.
Json FindingResult(const FileOutcome& file, const ObjectOutcome& object,
                   const PlacedFinding& finding, const fs::path& sourceRoot) {
    const int ruleIndex = kFirstFindingRule + static_cast<int>(MeshFindingPlace(finding.name));
    // The report's line without its end.
    std::string text = object.fullName + ": " + FindingsText({finding});
    // Needed because the threshold is appended to the same sentence below. It drops exactly one
    // character, so it relies on the text ending in a single line end.
    text.pop_back();
    Json locations = Json::array();
    for (std::size_t k = 0; k < finding.items.size(); ++k) {
        Json location = Location(file.file, ItemLine(finding.items[k]), sourceRoot);
        location["id"] = k;
        location["message"] = {{"text", FindingItemText(finding.items[k])}};
        locations.push_back(std::move(location));
    }
    // A finding can have a count without any items; its result then still points at the file,
    // without a line.
    if (locations.empty()) {
        locations.push_back(Location(file.file, 0, sourceRoot));
    }
    return {{"ruleId", finding.name},
            {"ruleIndex", ruleIndex},
            {"level", "warning"},
            {"message", {{"text", text + " at threshold " + object.threshold}}},
            {"locations", locations},
            {"partialFingerprints",
             Fingerprints(finding.name.c_str(), FileUri(file.file, sourceRoot).first,
                          object.fullName, std::to_string(finding.count))},
            {"properties",
             {{"object", object.fullName},
              {"threshold", object.threshold},
              {"count", finding.count},
              {"items", FindingsJson({finding}, SIZE_MAX).at(finding.name).at("items")}}}};
}

// An object of the baseline whose duplicates are gone: a result that code
// scanning closes.
Json AbsentResult(const AbsentObject& object, const fs::path& sourceRoot) {
    // A missing object and one that is clean now get different words but the same kind of result.
    // Its kind is "pass", and SARIF wants the level "none" with any kind but "fail". The word
    // "absent" takes the place of the counts in the fingerprint.
    const std::string text =
        object.fullName + ": " +
        (object.gone ? std::string("no longer checked") : std::string("no duplicate edges now")) +
        "; " + Plural(object.baselinePairs, "duplicate edge pair", "duplicate edge pairs") +
        " in the baseline";
    return {{"ruleId", kDuplicateEdgesRule},
            {"ruleIndex", 0},
            {"kind", "pass"},
            {"level", "none"},
            {"message", {{"text", text}}},
            {"locations", {Location(object.file, 0, sourceRoot)}},
            {"partialFingerprints",
             Fingerprints(kDuplicateEdgesRule, FileUri(object.file, sourceRoot).first,
                          object.fullName, "absent")},
            {"baselineState", "absent"},
            {"properties", {{"object", object.fullName}, {"baselinePairs", object.baselinePairs}}}};
}

// Serves both problem rules; the caller gives the index that belongs to the rule. The message
// stands in for the object's name in the fingerprint, so two problems of one file stay apart, and
// a changed message gives a new fingerprint. The level "error" is what makes KeptResults keep it
// past the limit.
Json ProblemResult(const char* rule, int ruleIndex, const std::string& text,
                   const std::string& file, std::size_t line, const fs::path& sourceRoot) {
    return {{"ruleId", rule},
            {"ruleIndex", ruleIndex},
            {"level", "error"},
            {"message", {{"text", text}}},
            {"locations", {Location(file, line, sourceRoot)}},
            {"partialFingerprints", Fingerprints(rule, FileUri(file, sourceRoot).first, text, "")}};
}

// What ranks a result when there are too many: a problem (an error) above
// all, then the pairs of its object, then an absent result.
long long Rank(const Json& result) {
    // The ranks rest on the JSON alone, not on the outcomes, so results taken from other logs are
    // ranked the same way. Each result must be a JSON object, since value() throws for anything
    // else.
    if (result.value("level", "") == "error") {
        return LLONG_MAX;
    }
    if (result.value("baselineState", "") == "absent") {
        return -1;
    }
    // Results without the key, such as those of the program's own findings, rank 0.
    const auto properties = result.find("properties");
    return properties != result.end() ? properties->value("duplicatePairs", 0LL) : 0;
}

// The results that stay within `maxResults`: every problem, then those of
// the most pairs (the earlier first among equals), in their order.
std::pair<Json, std::size_t> KeptResults(Json& results, std::size_t maxResults) {
    std::vector<long long> ranks;
    for (const Json& result : results) {
        ranks.push_back(Rank(result));
    }
    // Sorts the places, not the results, so that the results can be written in their first order
    // afterwards. With ranks 5, problem, 9, -1 and a limit of 2, the sorted places are 1, 2, 0, 3;
    // places 1 and 2 are kept and 2 results are omitted.
    std::vector<std::size_t> ranked(ranks.size());
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        ranked[k] = k;
    }
    // The sort must be stable: among equal ranks it is what keeps the earlier result first.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](std::size_t a, std::size_t b) { return ranks[a] > ranks[b]; });
    std::vector<bool> kept(ranks.size(), false);
    std::size_t omitted = 0;
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        // Problems come first in the sorted order and use up the limit, but are kept beyond it
        // too. Three problems with a limit of 2 are all kept, and nothing else is.
        if (ranks[ranked[k]] == LLONG_MAX || k < maxResults) {
            kept[ranked[k]] = true;
        } else {
            ++omitted;
        }
    }
    Json keptResults = Json::array();
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (kept[k]) {
            // Moves each kept result out, so the caller's array is not to be used afterwards.
            keptResults.push_back(std::move(results[k]));
        }
    }
    return {std::move(keptResults), omitted};
}

} // namespace

namespace {

// The drive letter in upper case: Windows takes "c:" for "C:", and so must
// the comparison with the source root.
fs::path WithUpperCaseDrive(fs::path path) {
#ifdef _WIN32
    std::wstring text = path.native();
    if (text.size() >= 2 && text[1] == L':' && text[0] >= L'a' && text[0] <= L'z') {
        text[0] = static_cast<wchar_t>(text[0] - L'a' + L'A');
        path = fs::path(text);
    }
#endif
    // On other systems the path comes back as given, because "c:" is an ordinary name there.
    return path;
}

} // namespace

// Decides from the text of the paths alone and never looks at the disk, so links are not followed
// and the file need not exist. The fingerprints use the URI it returns, so for files below the
// source root they do not depend on where that folder lies.
std::pair<std::string, bool> FileUri(const std::string& path, const fs::path& rootGiven) {
    fs::path file =
        WithUpperCaseDrive(fs::path(std::u8string(path.begin(), path.end())).lexically_normal());
    const fs::path sourceRoot = WithUpperCaseDrive(rootGiven);
    // A path with a root but no drive ("\\assets\\x.obj") or a drive but no
    // root ("C:x.obj") is no path below the source root as it stands.
    if (!file.has_root_path()) {
        // A relative path that does not climb out is taken as relative to the source root already.
        // Normalizing has gathered any ".." at the front, so looking at the start is enough.
        std::string text = Utf8(file);
        if (text != ".." && text.rfind("../", 0) != 0) {
            return {PercentEncoded(text), true};
        }
    }
    // A path that climbs out may still come back in: with the root "/work/assets",
    // "../assets/a.obj" becomes "/work/assets/a.obj" and then "a.obj".
    fs::path absolute = (file.is_absolute() ? file : sourceRoot / file).lexically_normal();
    fs::path inside = absolute.lexically_relative(sourceRoot);
    std::string relative = Utf8(inside);
    // An empty result means that there is no relative path, as between two drives, and "." means
    // the root folder itself. Both get the absolute URI.
    if (!inside.empty() && relative != ".." && relative.rfind("../", 0) != 0 && relative != ".") {
        return {PercentEncoded(relative), true};
    }
    return {AbsoluteFileUri(absolute), false};
}

std::string WithThousands(long long count) {
    const std::string digits = std::to_string(count);
    const std::size_t sign = count < 0 ? 1 : 0;
    std::string text = digits.substr(0, sign);
    for (std::size_t k = sign; k < digits.size(); ++k) {
        // A comma goes in where the digits left are a multiple of three, but not before the first
        // digit. For -3200 the sign is set aside, and the comma falls before the 2 with three
        // digits left: "-3,200". For -320 no comma follows the sign.
        if (k > sign && (digits.size() - k) % 3 == 0) {
            text += ',';
        }
        text += digits[k];
    }
    return text;
}

std::string StableHash(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    // The bytes are read as unsigned so that those above 127, as in UTF-8 names, give the same
    // hash whether or not char is signed. The exclusive or before the multiplication is what makes
    // it FNV-1a.
    for (unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    // Sixteen digits and the closing zero; the format pads with zeros, so the length is the same
    // for every hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

SarifLogText SarifLog(const std::vector<FileOutcome>& outcomes, const SarifTool& tool,
                      const fs::path& sourceRoot, const std::vector<AbsentObject>& absent,
                      std::size_t maxResults) {
    // Results go in by file, and within a file its problem first, then each object's duplicates,
    // findings and unfinished check. This order survives trimming, and it decides which of two
    // equal results is kept.
    Json results = Json::array();
    // Only an unread file or an unfinished check clears this. Duplicates and findings leave it
    // set, since they are what a successful run reports.
    bool complete = true;
    for (const FileOutcome& file : outcomes) {
        if (file.problem) {
            complete = false;
            results.push_back(ProblemResult(kUnreadableFileRule, 1, *file.problem, file.file,
                                            file.problemLine, sourceRoot));
        }
        for (const ObjectOutcome& object : file.objects) {
            if (object.duplicateEdges > 0) {
                results.push_back(DuplicatesResult(file, object, sourceRoot));
            }
            for (const PlacedFinding& finding : object.findings) {
                if (finding.count > 0) {
                    results.push_back(FindingResult(file, object, finding, sourceRoot));
                }
            }
            // This comes in addition to the results above: a check that ended early still reports
            // what it had found. When an object is both cancelled and has an error, the message
            // names the cancellation.
            if (object.cancelled || !object.error.empty()) {
                complete = false;
                std::string text = object.cancelled
                                       ? object.fullName + ": the check was cancelled"
                                       : object.fullName + ": the check stopped: " + object.error;
                results.push_back(
                    ProblemResult(kIncompleteCheckRule, 2, text, file.file, 0, sourceRoot));
            }
        }
    }
    for (const AbsentObject& object : absent) {
        results.push_back(AbsentResult(object, sourceRoot));
    }
    return SarifLogOfResults(std::move(results), tool, sourceRoot, complete, maxResults);
}

SarifLogText SarifLogOfResults(nlohmann::ordered_json results, const SarifTool& tool,
                               const fs::path& sourceRoot, bool complete, std::size_t maxResults,
                               std::size_t omittedBefore) {
    auto [kept, omittedNow] = KeptResults(results, maxResults);
    // Results dropped by earlier steps count too, so the notification and the returned number
    // cover the whole run.
    const std::size_t omitted = omittedBefore + omittedNow;
    // Nothing here resolves the folder against the working directory, so the source root has to
    // come in as an absolute path.
    std::string root = AbsoluteFileUri(WithUpperCaseDrive(sourceRoot.lexically_normal()));
    if (root.back() != '/') {
        root += '/';
    }
    // These three take the indexes 0, 1 and 2 that the result builders write as fixed numbers, and
    // kFirstFindingRule counts them. A rule added or moved here needs changes in all of those
    // places.
    Json rules = Json::array(
        {Rule(kDuplicateEdgesRule, "DuplicateEdges",
              "Edges of a polygon mesh that lie on another edge of the same mesh, running the "
              "same way, within the threshold: the mesh is not welded there.",
              "Two edges are duplicates when vertex 0 lies within the threshold of vertex 0 and "
              "vertex 1 of vertex 1, in each coordinate. Each location is one duplicate edge, "
              "with the edge it doubles; weld the two (tessarin-host --fix FOLDER writes a "
              "welded copy) and check again.",
              tool),
         Rule(kUnreadableFileRule, "UnreadableMeshFile",
              "A mesh file that could not be read or is malformed, so it was not checked.",
              "The message says what is wrong and where. Until the file can be read, it is not "
              "checked, and the check does not pass.",
              tool),
         Rule(kIncompleteCheckRule, "IncompleteCheck",
              "A check of an object that was cancelled or stopped before its end, so its "
              "findings are incomplete.",
              "The check of the object did not reach its end: its findings are partial, and the "
              "check does not pass. Run it again.",
              tool)});
    for (Json& rule : FindingRules(tool)) {
        rules.push_back(std::move(rule));
    }
    Json invocation = {{"executionSuccessful", complete}};
    if (omitted > 0) {
        invocation["toolExecutionNotifications"] = {
            {{"level", "warning"},
             {"message",
              {{"text", Plural(static_cast<long long>(omitted), "result", "results") +
                            " of objects with fewer duplicate pairs left out: a run holds at "
                            "most " +
                            WithThousands(static_cast<long long>(maxResults)) + " results"}}}}};
    }
    Json driver = {{"name", tool.name}, {"version", tool.version}};
    if (!tool.docsUri.empty()) {
        driver["informationUri"] = tool.docsUri;
    }
    driver["rules"] = rules;
    Json run = {{"tool", {{"driver", driver}}},
                {"invocations", {invocation}},
                {"originalUriBaseIds", {{kSourceRoot, {{"uri", root}}}}},
                {"results", kept}};
    Json log = {{"$schema", "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
                            "sarif-schema-2.1.0.json"},
                {"version", "2.1.0"},
                {"runs", {run}}};
    // Without indentation: the log of 10,000 files with a pair each is
    // 8.6 MB instead of 19.5 MB (275 KB gzipped instead of 349 KB), within
    // the multitool's 10,000 KB limit.
    return {log.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n", omitted};
}

} // namespace tessarin_host
