/*
 * Builds a SARIF log as an ordered JSON tree and writes it out as indented text. SarifLog walks
 * the outcomes in order and hands each finding to DuplicatesResult or ProblemResult, which both
 * place it through Location, ArtifactLocation and FileUri. The rule indexes written into the
 * results are fixed numbers, so they hold only while the rule list in SarifLog keeps its order.
 * File paths are treated as UTF-8 and compared by their text alone, without a look at the disk.
 */
#include "sarif_output.h"

#include <nlohmann/json.hpp>

namespace tessarin_host {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr const char* kSourceRoot = "%SRCROOT%";

// The generic form has forward slashes on every platform, as a URI needs; the char8_t units are
// copied one by one into plain chars.
std::string Utf8(const fs::path& path) {
    std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// Every byte but the unreserved characters and '/' as %XX.
std::string PercentEncoded(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, so that a byte above 0x7F gives a table index from 0 to 15: 0xC3 becomes %C3. With
    // a signed char the shift could give a negative index.
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

std::string AbsoluteFileUri(const fs::path& path) {
    std::string text = Utf8(path);
    // file:///C:/assets on Windows, file:///assets elsewhere.
    if (text.empty() || text[0] != '/') {
        text = '/' + text;
    }
    std::string uri = "file://" + PercentEncoded(text);
    // The drive's colon stays as it is.
    if (uri.size() > 12 && uri.compare(9, 3, "%3A") == 0) {
        uri.replace(9, 3, ":");
    }
    return uri;
}

Json ArtifactLocation(const std::string& file, const fs::path& sourceRoot) {
    auto [uri, relative] = FileUri(file, sourceRoot);
    Json location = {{"uri", uri}};
    // A relative URI needs the base id to be resolved; an absolute one stands alone and gets none.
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

std::string EdgeText(const DuplicateEdgeLocation& edge) {
    return "edge " + std::to_string(edge.edge) + " (vertices " + std::to_string(edge.vertices[0]) +
           " and " + std::to_string(edge.vertices[1]) + ")";
}

Json Rule(const char* id, const char* name, const char* text, const char* level) {
    return {{"id", id},
            {"name", name},
            {"shortDescription", {{"text", text}}},
            {"defaultConfiguration", {{"level", level}}}};
}

// One result for the whole object, with its listed edges both as locations and as data under
// "properties". With one of three edges listed the text reads, for instance, "cube: 2 duplicate
// edge pairs (threshold 0.1): edge 4 (vertices 1 and 2), and 2 more duplicate edges."
Json DuplicatesResult(const FileOutcome& file, const ObjectOutcome& object,
                      const fs::path& sourceRoot) {
    std::string text =
        object.fullName + ": " + std::to_string(object.duplicatePairs) +
        (object.duplicatePairs == 1 ? " duplicate edge pair" : " duplicate edge pairs") +
        " (threshold " + object.threshold + ")";
    Json locations = Json::array();
    Json edges = Json::array();
    for (std::size_t k = 0; k < object.locations.size(); ++k) {
        const DuplicateEdgeLocation& edge = object.locations[k];
        text += (k == 0 ? ": " : ", ") + EdgeText(edge);
        Json location = Location(file.file, edge.line, sourceRoot);
        // The ids count from 0 within this result and follow the order in which the message names
        // the edges.
        location["id"] = k;
        location["message"] = {{"text", EdgeText(edge)}};
        locations.push_back(location);
        Json listed = {{"edge", edge.edge}, {"vertices", {edge.vertices[0], edge.vertices[1]}}};
        if (edge.line > 0) {
            listed["line"] = edge.line;
        }
        edges.push_back(listed);
    }
    // Counted in edges, not in pairs: 6 duplicate edges with 4 locations leave 2 unlisted.
    const long long unlisted =
        object.duplicateEdges - static_cast<long long>(object.locations.size());
    // None located (--max-locations 0): the count alone.
    if (unlisted > 0) {
        text += (object.locations.empty() ? ", " : ", and ") + std::to_string(unlisted) +
                (object.locations.empty() ? "" : " more") + " duplicate edge" +
                (unlisted == 1 ? "" : "s");
    }
    return {{"ruleId", kDuplicateEdgesRule},
            {"ruleIndex", 0},
            {"level", "warning"},
            {"message", {{"text", text + "."}}},
            {"locations", locations},
            {"properties",
             {{"object", object.fullName},
              {"threshold", object.threshold},
              {"duplicatePairs", object.duplicatePairs},
              {"duplicateEdgeCount", object.duplicateEdges},
              {"duplicateEdges", edges},
              {"unlistedEdges", std::max(0LL, unlisted)}}}};
}

// `ruleIndex` must be the position of `rule` in the rule list of SarifLog. A `line` of 0 places
// the result on the file as a whole.
Json ProblemResult(const char* rule, int ruleIndex, const std::string& text,
                   const std::string& file, std::size_t line, const fs::path& sourceRoot) {
    return {{"ruleId", rule},
            {"ruleIndex", ruleIndex},
            {"level", "error"},
            {"message", {{"text", text}}},
            {"locations", {Location(file, line, sourceRoot)}}};
}

} // namespace

std::pair<std::string, bool> FileUri(const std::string& path, const fs::path& sourceRoot) {
    fs::path file = fs::path(std::u8string(path.begin(), path.end())).lexically_normal();
    if (file.is_relative()) {
        std::string text = Utf8(file);
        // A path that climbs out of the root begins with ".." as a whole component once
        // normalized. The slash in the test keeps a name such as "..data/a.obj" inside.
        if (text != ".." && text.rfind("../", 0) != 0) {
            return {PercentEncoded(text), true};
        }
    }
    // A relative path that climbs out may still come back in: "../proj/a.obj" under /work/proj is
    // /work/proj/a.obj, which gives "a.obj" below. Normalizing first removes the ".." steps that
    // would hide this.
    fs::path absolute = (file.is_absolute() ? file : sourceRoot / file).lexically_normal();
    fs::path inside = absolute.lexically_relative(sourceRoot);
    std::string relative = Utf8(inside);
    // `inside` is empty when no relative path exists, as between two Windows drives. That case, a
    // path outside the root and the root itself all get an absolute URI.
    if (!inside.empty() && relative != ".." && relative.rfind("../", 0) != 0 && relative != ".") {
        return {PercentEncoded(relative), true};
    }
    return {AbsoluteFileUri(absolute), false};
}

// An outcome may add several results: one for its problem, then for each object its duplicates
// and, separately, a check that did not finish. Duplicates found before a cancellation are thus
// still listed.
std::string SarifLog(const std::vector<FileOutcome>& outcomes, const SarifTool& tool,
                     const fs::path& sourceRoot) {
    Json rules = Json::array(
        {Rule(kDuplicateEdgesRule, "DuplicateEdges",
              "Edges of a polygon mesh that lie on another edge of the same mesh, running the "
              "same way, within the threshold: the mesh is not welded there.",
              "warning"),
         Rule(kUnreadableFileRule, "UnreadableMeshFile",
              "A mesh file that could not be read or is malformed, so it was not checked.",
              "error"),
         Rule(kIncompleteCheckRule, "IncompleteCheck",
              "A check of an object that was cancelled or stopped before its end, so its "
              "findings are incomplete.",
              "error")});
    Json results = Json::array();
    // Duplicate edges leave this true: it tells whether the checks ran to their end, not whether
    // they found anything.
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
            if (object.cancelled || !object.error.empty()) {
                complete = false;
                // For an object that is both cancelled and has an error, the text names the
                // cancellation alone.
                std::string text = object.cancelled
                                       ? object.fullName + ": the check was cancelled"
                                       : object.fullName + ": the check stopped: " + object.error;
                results.push_back(
                    ProblemResult(kIncompleteCheckRule, 2, text, file.file, 0, sourceRoot));
            }
        }
    }
    std::string root = AbsoluteFileUri(sourceRoot.lexically_normal());
    if (root.back() != '/') {
        root += '/';
    }
    Json run = {
        {"tool", {{"driver", {{"name", tool.name}, {"version", tool.version}, {"rules", rules}}}}},
        {"invocations", {{{"executionSuccessful", complete}}}},
        {"originalUriBaseIds", {{kSourceRoot, {{"uri", root}}}}},
        {"results", results}};
    Json log = {{"$schema", "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
                            "sarif-schema-2.1.0.json"},
                {"version", "2.1.0"},
                {"runs", {run}}};
    // Text that is not valid UTF-8, say in an object's name, gets replacement characters; the
    // default handler would throw and lose the whole log. Valid non-ASCII text is written as it
    // is, not escaped.
    return log.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace tessarin_host
