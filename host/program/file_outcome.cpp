/*
 * Turns the outcome of one file into a line of JSON and reads such a line back. The two functions
 * mirror each other: the keys, and the order of the numbers within a location, must agree in both,
 * so a change to one needs the same change in the other. A text that cannot be read back ends in
 * std::invalid_argument, whatever the JSON library threw.
 */
#include "file_outcome.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace tessarin_host {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

std::string FileOutcomeJson(const FileOutcome& outcome) {
    Json objects = Json::array();
    for (const ObjectOutcome& object : outcome.objects) {
        Json locations = Json::array();
        for (const DuplicateEdgeLocation& location : object.locations) {
            locations.push_back({location.edge, location.vertices[0], location.vertices[1],
                                 location.line, location.partner});
        }
        objects.push_back({{"fullName", object.fullName},
                           {"edges", object.edges},
                           {"threshold", object.threshold},
                           {"duplicatePairs", object.duplicatePairs},
                           {"duplicateEdges", object.duplicateEdges},
                           {"locations", locations},
                           {"cancelled", object.cancelled},
                           {"error", object.error},
                           {"baseline", object.baseline}});
    }
    // As bytes: a name that is not UTF-8 reaches the program that runs the
    // jobs as it is, for the URIs of its SARIF log.
    Json line = {{"file", std::vector<unsigned char>(outcome.file.begin(), outcome.file.end())},
                 {"problem", outcome.problem ? Json(*outcome.problem) : Json(nullptr)},
                 {"problemLine", outcome.problemLine},
                 {"objects", objects},
                 {"unwritten", outcome.unwritten}};
    // An indent of -1 keeps everything on one line, and line breaks inside strings are escaped.
    // Bytes that are not UTF-8 in the other strings are replaced; without that, dump would throw
    // on them.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

FileOutcome FileOutcomeOfJson(const std::string& text) {
    try {
        Json line = Json::parse(text);
        FileOutcome outcome;
        const auto file = line.at("file").get<std::vector<unsigned char>>();
        outcome.file.assign(file.begin(), file.end());
        // Null means no problem was set, while an empty string would still count as one. The key
        // itself must be there, since at() throws for a missing key.
        if (!line.at("problem").is_null()) {
            outcome.problem = line.at("problem").get<std::string>();
        }
        outcome.problemLine = line.at("problemLine").get<std::size_t>();
        for (const Json& object : line.at("objects")) {
            ObjectOutcome found;
            found.fullName = object.at("fullName").get<std::string>();
            found.edges = object.at("edges").get<int>();
            found.threshold = object.at("threshold").get<std::string>();
            found.duplicatePairs = object.at("duplicatePairs").get<long long>();
            found.duplicateEdges = object.at("duplicateEdges").get<long long>();
            for (const Json& location : object.at("locations")) {
                // Read by position, in the order FileOutcomeJson wrote them; an array of fewer
                // than five entries makes at() throw.
                found.locations.push_back(
                    {location.at(0).get<int>(),
                     {location.at(1).get<long long>(), location.at(2).get<long long>()},
                     location.at(3).get<std::size_t>(),
                     location.at(4).get<int>()});
            }
            found.cancelled = object.at("cancelled").get<bool>();
            found.error = object.at("error").get<std::string>();
            found.baseline = object.at("baseline").get<std::string>();
            outcome.objects.push_back(std::move(found));
        }
        outcome.unwritten = line.at("unwritten").get<std::vector<std::string>>();
        return outcome;
    } catch (const Json::exception& error) {
        throw std::invalid_argument(std::string("not a file's outcome: ") + error.what());
    }
}

} // namespace tessarin_host
