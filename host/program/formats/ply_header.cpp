#include "ply_header.h"

#include <algorithm>
#include <climits>

#include "text_encoding.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

constexpr const char* kNotPly = "not a PLY file: its first line must be \"ply\"";
// What follows the description of header bytes that are not text.
constexpr const char* kHeaderNotText = ": the header must be text, up to a line \"end_header\"";

// Reads the header from the stream, line by line, and takes it.
class HeaderParser {
public:
    // Meant for one call per parser: the line count and the elements build up in the members, and
    // the result is moved out.
    PlyHeader Read(ByteStream& bytes);

private:
    // False once the line was "end_header".
    bool ReadLine(std::string_view line);
    void ReadHeaderLine();
    void ReadProperty();
    void AssignRoles();
    [[noreturn]] void TooLong(std::string_view start);

    PlyHeader m_header;
    bool m_formatRead = false;
    // The line being read, counted from 1; 0 until the first one, which is how an empty file is
    // told apart.
    std::size_t m_line = 0;
    // Views into the stream's window, usable only while the current line is handled; names that
    // stay are copied into strings.
    std::vector<std::string_view> m_tokens;
};

PlyHeader HeaderParser::Read(ByteStream& bytes) {
    // The window holds the whole header, which is taken once it has ended.
    std::size_t at = 0;
    // `at` is where the next line starts in the window. Nothing is taken between lines, so it
    // stays valid while the window grows.
    for (bool more = true; more;) {
        std::string_view window = bytes.Window();
        std::size_t end;
        for (std::size_t searched = at;
             (end = window.find('\n', searched)) == std::string_view::npos &&
             window.size() <= kLongestPlyHeader && !bytes.Ended();
             window = bytes.Window()) {
            // The part already searched holds no line end, so the search resumes behind it. The
            // window is fetched again after Fill, as the old view may no longer hold.
            searched = window.size();
            bytes.Fill(window.size() + 1);
        }
        // A line end must lie within the first kLongestPlyHeader bytes. Without one, the search
        // stopped either past that bound, which is too long, or at the end of the stream, which
        // leaves a last line without a line end.
        if (end == std::string_view::npos ? window.size() > kLongestPlyHeader
                                          : end >= kLongestPlyHeader) {
            TooLong(window.substr(at, kLongestPlyHeader - at));
        }
        // The stream ended right after a line end, or holds no byte at all; in the second case no
        // line was counted.
        if (at == window.size()) {
            throw MeshFileError(
                m_line, m_line == 0 ? kNotPly : "the header ends without an \"end_header\" line");
        }
        // A last line without a line end is still read, so a file may stop directly after
        // "end_header".
        std::string_view line = window.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? window.size() : end + 1;
        more = ReadLine(line);
    }
    // From here on the lines' views are no longer needed: names and counts are already in
    // m_header.
    bytes.Take(at);
    m_header.lines = m_line;
    AssignRoles();
    return std::move(m_header);
}

// The line that the header's bound cuts, whose start is `start`.
void HeaderParser::TooLong(std::string_view start) {
    // ReadLine does not see this line, so it is counted here.
    ++m_line;
    // A character of several bytes may stand cut at the bound.
    if (auto fault =
            FindTextFault(start.substr(0, start.size() - std::min<std::size_t>(start.size(), 3)))) {
        throw MeshFileError(m_line, fault->what + kHeaderNotText);
    }
    // A first line this long cannot be "ply", which says more than the missing "end_header" would.
    if (m_line == 1) {
        throw MeshFileError(1, kNotPly);
    }
    // The shift by 20 turns bytes into units of 2^20 bytes.
    throw MeshFileError(m_line, "the header goes on past its first " +
                                    std::to_string(kLongestPlyHeader >> 20) +
                                    " MB without an \"end_header\" line");
}

bool HeaderParser::ReadLine(std::string_view line) {
    ++m_line;
    // Lines may end in "\r\n"; the search split at '\n' alone. Without this the '\r' would go on
    // to the text check and the tokens.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (auto fault = FindTextFault(line)) {
        throw MeshFileError(m_line, fault->what + kHeaderNotText);
    }
    SplitTokens(line, m_tokens);
    // Comes before the test for blank lines, so an empty first line is refused rather than
    // skipped.
    if (m_line == 1) {
        if (m_tokens.size() != 1 || m_tokens[0] != "ply") {
            throw MeshFileError(1, kNotPly);
        }
        return true;
    }
    if (m_tokens.empty()) {
        return true;
    }
    const std::string_view keyword = m_tokens[0];
    if (keyword == "format") {
        // An element line before the format is not refused where it stands: a later format line
        // fails here, and if there is none, "end_header" fails.
        if (m_formatRead || !m_header.elements.empty()) {
            throw MeshFileError(m_line, "the format line must come once, before the elements");
        }
        if (m_tokens.size() != 3) {
            throw MeshFileError(m_line, "the format line needs a format and a version");
        }
        if (m_tokens[1] == "ascii") {
            m_header.encoding = PlyEncoding::Ascii;
        } else if (m_tokens[1] == "binary_little_endian") {
            m_header.encoding = PlyEncoding::LittleEndian;
        } else if (m_tokens[1] == "binary_big_endian") {
            m_header.encoding = PlyEncoding::BigEndian;
        } else {
            throw MeshFileError(m_line, Quoted(m_tokens[1]) +
                                            " is not a format: ascii, binary_little_endian or "
                                            "binary_big_endian");
        }
        if (m_tokens[2] != "1.0") {
            throw MeshFileError(m_line, "version " + Quoted(m_tokens[2]) +
                                            " cannot be read, only version 1.0");
        }
        m_formatRead = true;
        return true;
    }
    if (keyword == "end_header") {
        if (!m_formatRead) {
            throw MeshFileError(m_line, "the header has no format line");
        }
        return false;
    }
    ReadHeaderLine();
    return true;
}

void HeaderParser::ReadHeaderLine() {
    const std::string_view keyword = m_tokens[0];
    // Free text: whatever follows the keyword is ignored, in any number of tokens.
    if (keyword == "comment" || keyword == "obj_info") {
        return;
    }
    if (keyword == "element") {
        long long count;
        if (m_tokens.size() != 3) {
            throw MeshFileError(m_line, "an element needs a name and a count");
        }
        // Negative counts must stop here, because the cast to unsigned below would turn -1 into
        // 2^64 - 1.
        if (!ParseInteger(m_tokens[2], count) || count < 0) {
            throw MeshFileError(m_line, "the count " + Quoted(m_tokens[2]) + " of element " +
                                            Quoted(m_tokens[1]) +
                                            " is not a whole number of 0 or more");
        }
        PlyElement element;
        element.name = std::string(m_tokens[1]);
        element.count = static_cast<std::uint64_t>(count);
        // Kept for errors found later, such as a missing coordinate or data that ends too early.
        element.line = m_line;
        m_header.elements.push_back(std::move(element));
        return;
    }
    if (keyword == "property") {
        ReadProperty();
        return;
    }
    throw MeshFileError(m_line, Quoted(keyword) + " is not a header line: element, property, "
                                                  "comment, obj_info or end_header");
}

void HeaderParser::ReadProperty() {
    // A property belongs to the element declared last, so there must be one before back() is used
    // below.
    if (m_header.elements.empty()) {
        throw MeshFileError(m_line, "a property before any element");
    }
    auto typeNamed = [&](std::string_view name) {
        PlyScalar scalar;
        if (!PlyScalarNamed(name, scalar)) {
            throw MeshFileError(m_line, Quoted(name) +
                                            " is not a type: char, uchar, short, ushort, "
                                            "int, uint, float, double, or int8 to float64");
        }
        return scalar;
    };
    PlyProperty property;
    // "property list uchar int vertex_indices" has 5 tokens, "property float x" has 3. The second
    // token decides the form, so a type name is not looked up for "list".
    if (m_tokens.size() >= 2 && m_tokens[1] == "list") {
        if (m_tokens.size() != 5) {
            throw MeshFileError(m_line, "a list property needs a count type, a value type and a "
                                        "name");
        }
        property.isList = true;
        property.countType = typeNamed(m_tokens[2]);
        property.type = typeNamed(m_tokens[3]);
        property.name = std::string(m_tokens[4]);
    } else {
        if (m_tokens.size() != 3) {
            throw MeshFileError(m_line, "a property needs a type and a name");
        }
        property.type = typeNamed(m_tokens[1]);
        property.name = std::string(m_tokens[2]);
    }
    // Order matters: the data holds an instance's values in the order in which its properties are
    // declared.
    m_header.elements.back().properties.push_back(std::move(property));
}

// Checks what a mesh needs and tells the readers which values matter. It runs after the last line
// because a vertex or face element may come anywhere in the list and gains its properties line by
// line. The pointers into m_header.elements hold because nothing is added to it here.
void HeaderParser::AssignRoles() {
    PlyElement* vertices = nullptr;
    PlyElement* faces = nullptr;
    for (PlyElement& element : m_header.elements) {
        // Each name is paired with the address of the pointer it fills, so a pointer that is
        // already set reveals a second element of that name.
        for (auto [name, found] : {std::pair{"vertex", &vertices}, std::pair{"face", &faces}}) {
            if (element.name != name) {
                continue;
            }
            if (*found) {
                throw MeshFileError(element.line, "a second \"" + element.name + "\" element");
            }
            *found = &element;
        }
    }
    if (!faces || faces->count == 0) {
        throw MeshFileError(0, "the file has no face, so there is nothing to examine");
    }
    if (!vertices) {
        throw MeshFileError(0, "the file has faces but no \"vertex\" element");
    }
    // Corners are stored as int. With at most INT_MAX vertices, the highest index is INT_MAX - 1
    // and fits.
    if (vertices->count > static_cast<std::uint64_t>(INT_MAX)) {
        throw MeshFileError(vertices->line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    m_header.vertexCount = static_cast<std::size_t>(vertices->count);
    const std::pair<const char*, PlyRole> axes[] = {
        {"x", PlyRole::X}, {"y", PlyRole::Y}, {"z", PlyRole::Z}};
    for (const auto& axis : axes) {
        const char* name = axis.first;
        // Finds the first property of the name; a later one with the same name gets no role here.
        auto found = std::find_if(vertices->properties.begin(), vertices->properties.end(),
                                  [&](const PlyProperty& p) { return p.name == name; });
        if (found == vertices->properties.end()) {
            throw MeshFileError(vertices->line,
                                std::string("the \"vertex\" element has no property \"") + name +
                                    "\"");
        }
        // The readers take a coordinate as a single value; a list under this name has none to
        // give.
        if (found->isList) {
            throw MeshFileError(vertices->line, std::string("the vertex property \"") + name +
                                                    "\" is a list, not a number");
        }
        found->role = axis.second;
    }
    faces->isFaces = true;
    // The order is a preference: if both names are present, "vertex_indices" gives the corners and
    // "vertex_index" is read as an ordinary list. A plain number under the first name is refused
    // even when the second is a list.
    for (const char* name : {"vertex_indices", "vertex_index"}) {
        auto found = std::find_if(faces->properties.begin(), faces->properties.end(),
                                  [&](const PlyProperty& p) { return p.name == name; });
        if (found != faces->properties.end()) {
            if (!found->isList) {
                throw MeshFileError(faces->line, std::string("the face property \"") + name +
                                                     "\" is a number, not a list");
            }
            found->role = PlyRole::Corners;
            return;
        }
    }
    throw MeshFileError(faces->line, "the \"face\" element has no list \"vertex_indices\"");
}

} // namespace

// A new parser for each header, so no state is left from an earlier file.
PlyHeader ReadPlyHeader(ByteStream& bytes) {
    return HeaderParser().Read(bytes);
}

} // namespace tessarin_host
