/*
 * Carries what the check of one file found between programs in two forms: a line of JSON for
 * names, counts and findings, and a binary frame for the page pairs and view of a single object.
 * Each form has a writer and a reader that must change together, because the binary frame holds no
 * names or tags and the JSON reader demands every key it asks for. The frames are built with
 * AppendValue and AppendValues and taken apart in the same order by ByteTaker. Both readers report
 * malformed input as std::invalid_argument.
 */
#include "file_outcome.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace tessarin_host {

namespace {

using Json = nlohmann::ordered_json;

// The object's raw bytes go in without a tag or conversion, so the reader has to take the same
// type at the same place. A type that is not trivially copyable, such as a string, would send its
// pointers instead of its contents.
template <class Value> void AppendValue(std::string& bytes, const Value& value) {
    static_assert(std::is_trivially_copyable_v<Value>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 64-bit count comes first, then the elements back to back: three floats take 8 + 12 = 20 bytes,
// and an empty list just the 8 bytes of its zero count.
template <class Value> void AppendValues(std::string& bytes, const std::vector<Value>& values) {
    AppendValue(bytes, static_cast<std::uint64_t>(values.size()));
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(Value));
}

// Takes values off the front of the bytes, as AppendValue put them.
class ByteTaker {
public:
    // Keeps a view and no copy, so the bytes have to outlive the taker.
    explicit ByteTaker(std::string_view bytes) : m_bytes(bytes) {}
    template <class Value> Value Take() {
        Value value;
        TakeInto(&value, sizeof value);
        return value;
    }
    template <class Value> std::vector<Value> TakeValues() {
        const auto count = Take<std::uint64_t>();
        // Dividing the bytes left, instead of multiplying the count, cannot overflow, and it is
        // done before the vector is allocated. With 20 bytes left and 8-byte values, a count of 2
        // passes and 3 throws.
        if (count > m_bytes.size() / sizeof(Value)) {
            throw std::invalid_argument("a page view's bytes end early");
        }
        std::vector<Value> values(static_cast<std::size_t>(count));
        TakeInto(values.data(), values.size() * sizeof(Value));
        return values;
    }
    bool Done() const { return m_bytes.empty(); }

private:
    void TakeInto(void* into, std::size_t size) {
        if (size > m_bytes.size()) {
            throw std::invalid_argument("a page view's bytes end early");
        }
        // An empty list has no storage to copy into.
        if (size > 0) {
            std::memcpy(into, m_bytes.data(), size);
        }
        m_bytes.remove_prefix(size);
    }
    // What is still to be taken: it shrinks from the front with each value, so its size is also
    // the limit for the next one.
    std::string_view m_bytes;
};

// Bounds the list that a view's object index makes grow, against bytes
// that are no view.
constexpr std::uint64_t kMostObjects = std::uint64_t{1} << 24;

} // namespace

std::string PageViewBytes(std::size_t object, const ObjectOutcome& outcome) {
    std::string bytes;
    // Sizes and indices go out as 64 bits whatever the width of std::size_t, to match the
    // Take<std::uint64_t> calls in AddPageViewOfBytes.
    AppendValue(bytes, static_cast<std::uint64_t>(object));
    AppendValues(bytes, outcome.pagePairs);
    // No flag says whether a view follows: without one the frame ends after the pairs, and the
    // reader takes any further bytes as a view.
    if (outcome.pageView) {
        const ViewGeometry& view = *outcome.pageView;
        AppendValue(bytes, view.offset);
        AppendValue(bytes, view.radius);
        AppendValues(bytes, view.positions);
        AppendValues(bytes, view.lines);
        AppendValues(bytes, view.duplicateEdges);
        AppendValue(bytes, static_cast<std::uint64_t>(view.findings.size()));
        for (const ViewFinding& finding : view.findings) {
            // A string is not trivially copyable, so its characters go as a counted list.
            AppendValues(bytes, std::vector<char>(finding.name.begin(), finding.name.end()));
            AppendValue(bytes, static_cast<std::uint64_t>(finding.items));
            AppendValues(bytes, finding.lines);
            AppendValues(bytes, finding.points);
        }
        AppendValue(bytes, static_cast<std::uint64_t>(view.otherEdges));
        AppendValue(bytes, static_cast<std::uint64_t>(view.otherEdgesDrawn));
        AppendValue(bytes, static_cast<std::uint64_t>(view.undrawable));
    }
    return bytes;
}

void AddPageViewOfBytes(std::string_view bytes, std::vector<ObjectOutcome>& outcomes) {
    ByteTaker taker(bytes);
    const auto object = taker.Take<std::uint64_t>();
    // Refused before anything more is read, since the index decides how far outcomes grows;
    // 16,777,215 is the highest that passes.
    if (object >= kMostObjects) {
        throw std::invalid_argument("a page view names object " + std::to_string(object));
    }
    std::vector<HtmlReportPair> pairs = taker.TakeValues<HtmlReportPair>();
    std::optional<ViewGeometry> view;
    if (!taker.Done()) {
        view.emplace();
        view->offset = taker.Take<std::array<double, 3>>();
        view->radius = taker.Take<double>();
        view->positions = taker.TakeValues<float>();
        view->lines = taker.TakeValues<std::uint32_t>();
        view->duplicateEdges = taker.TakeValues<std::int32_t>();
        const auto findings = taker.Take<std::uint64_t>();
        // A false count cannot run on for long: each finding takes at least 32 bytes (three list
        // counts and its items), so the taker throws once the bytes run out.
        for (std::uint64_t k = 0; k < findings; ++k) {
            ViewFinding& finding = view->findings.emplace_back();
            const std::vector<char> name = taker.TakeValues<char>();
            finding.name.assign(name.begin(), name.end());
            finding.items = static_cast<std::size_t>(taker.Take<std::uint64_t>());
            finding.lines = taker.TakeValues<std::uint32_t>();
            finding.points = taker.TakeValues<std::uint32_t>();
        }
        view->otherEdges = static_cast<std::size_t>(taker.Take<std::uint64_t>());
        view->otherEdgesDrawn = static_cast<std::size_t>(taker.Take<std::uint64_t>());
        view->undrawable = static_cast<std::size_t>(taker.Take<std::uint64_t>());
        if (!taker.Done()) {
            throw std::invalid_argument("a page view's bytes go on past its end");
        }
    }
    // The list is touched only after the whole frame has been read, so a malformed frame leaves it
    // as it was. Object 4 makes an empty list five long, the first four with default values; an
    // object already there keeps its other fields.
    if (outcomes.size() <= object) {
        outcomes.resize(static_cast<std::size_t>(object) + 1);
    }
    outcomes[static_cast<std::size_t>(object)].pagePairs = std::move(pairs);
    outcomes[static_cast<std::size_t>(object)].pageView = std::move(view);
}

std::string FileOutcomeJson(const FileOutcome& outcome) {
    Json objects = Json::array();
    for (const ObjectOutcome& object : outcome.objects) {
        Json locations = Json::array();
        for (const DuplicateEdgeLocation& location : object.locations) {
            // Five values told apart by position alone: FileOutcomeOfJson reads them with at(0) to
            // at(4), so their order is part of the format.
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
                           {"baseline", object.baseline},
                           {"findings", FindingsJson(object.findings, SIZE_MAX)}});
    }
    // As bytes: a name that is not UTF-8 reaches the program that runs the
    // jobs as it is, for the URIs of its SARIF log.
    Json line = {{"file", std::vector<unsigned char>(outcome.file.begin(), outcome.file.end())},
                 {"problem", outcome.problem ? Json(*outcome.problem) : Json(nullptr)},
                 {"problemLine", outcome.problemLine},
                 {"objects", objects},
                 {"unwritten", outcome.unwritten}};
    // An indent of -1 keeps the text on one line, as line breaks inside strings are escaped.
    // Invalid UTF-8 in the other texts becomes U+FFFD, where the default handler would throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

FileOutcome FileOutcomeOfJson(const std::string& text) {
    // A missing key, a value of the wrong type and broken JSON all throw a Json::exception, which
    // the one handler below turns into std::invalid_argument. A key that is not asked for is
    // passed over.
    try {
        Json line = Json::parse(text);
        FileOutcome outcome;
        const auto file = line.at("file").get<std::vector<unsigned char>>();
        outcome.file.assign(file.begin(), file.end());
        // Null leaves the problem unset, which differs from an empty text: that would still mark
        // the file as one with a problem.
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
                found.locations.push_back(
                    {location.at(0).get<int>(),
                     {location.at(1).get<long long>(), location.at(2).get<long long>()},
                     location.at(3).get<std::size_t>(),
                     location.at(4).get<int>()});
            }
            found.cancelled = object.at("cancelled").get<bool>();
            found.error = object.at("error").get<std::string>();
            found.baseline = object.at("baseline").get<std::string>();
            found.findings = FindingsOfJson(object.at("findings"));
            outcome.objects.push_back(std::move(found));
        }
        outcome.unwritten = line.at("unwritten").get<std::vector<std::string>>();
        return outcome;
    } catch (const Json::exception& error) {
        throw std::invalid_argument(std::string("not a file's outcome: ") + error.what());
    }
}

} // namespace tessarin_host
