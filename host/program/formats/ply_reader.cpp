/*
 * Reads a PLY mesh from a stream of bytes: the header is parsed into a list of elements and
 * properties, and that list then drives the reading of the data. HeaderParser gives each property
 * a role, so the readers need not compare property names again. Text goes through AsciiData line
 * by line and binary data through BinaryData value by value, and both hand values and corners to a
 * PlyData, which checks them and builds the mesh. The header must be taken completely before
 * either reader starts, and it must outlive the reader, which refers to it.
 */
#include "ply_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include "byte_order.h"
#include "text_blocks.h"
#include "text_encoding.h"
#include "text_mesh_reading.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

enum class ScalarType { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

struct TypeName {
    std::string_view name;
    ScalarType type;
};

// The names of the scalar types, the old ones and the sized ones.
constexpr TypeName kTypeNames[] = {
    {"char", ScalarType::Int8},      {"int8", ScalarType::Int8},
    {"uchar", ScalarType::UInt8},    {"uint8", ScalarType::UInt8},
    {"short", ScalarType::Int16},    {"int16", ScalarType::Int16},
    {"ushort", ScalarType::UInt16},  {"uint16", ScalarType::UInt16},
    {"int", ScalarType::Int32},      {"int32", ScalarType::Int32},
    {"uint", ScalarType::UInt32},    {"uint32", ScalarType::UInt32},
    {"float", ScalarType::Float32},  {"float32", ScalarType::Float32},
    {"double", ScalarType::Float64}, {"float64", ScalarType::Float64},
};

// No default case, so a compiler can warn when a new type is missing here; the return behind the
// switch serves none of the listed types.
std::size_t SizeOf(ScalarType type) {
    switch (type) {
    case ScalarType::Int8:
    case ScalarType::UInt8:
        return 1;
    case ScalarType::Int16:
    case ScalarType::UInt16:
        return 2;
    case ScalarType::Int32:
    case ScalarType::UInt32:
    case ScalarType::Float32:
        return 4;
    case ScalarType::Float64:
        return 8;
    }
    return 0;
}

// Decides in AsciiData::Value whether a token is parsed as a whole number and checked against
// RangeOf.
bool IsInteger(ScalarType type) {
    return type != ScalarType::Float32 && type != ScalarType::Float64;
}

// The smallest and largest value of an integer type.
std::pair<long long, long long> RangeOf(ScalarType type) {
    switch (type) {
    case ScalarType::Int8:
        return {INT8_MIN, INT8_MAX};
    case ScalarType::UInt8:
        return {0, UINT8_MAX};
    case ScalarType::Int16:
        return {INT16_MIN, INT16_MAX};
    case ScalarType::UInt16:
        return {0, UINT16_MAX};
    case ScalarType::Int32:
        return {INT32_MIN, INT32_MAX};
    // UInt32 is the integer type left over. The floating types would land here too, so callers ask
    // IsInteger first.
    default:
        return {0, UINT32_MAX};
    }
}

// Every value of every type is exact as a double.
inline double LoadScalar(const unsigned char* at, ScalarType type, ByteOrder order) {
    switch (type) {
    case ScalarType::Int8:
        return LoadNumber<std::int8_t>(at, order);
    case ScalarType::UInt8:
        return LoadNumber<std::uint8_t>(at, order);
    case ScalarType::Int16:
        return LoadNumber<std::int16_t>(at, order);
    case ScalarType::UInt16:
        return LoadNumber<std::uint16_t>(at, order);
    case ScalarType::Int32:
        return LoadNumber<std::int32_t>(at, order);
    case ScalarType::UInt32:
        return LoadNumber<std::uint32_t>(at, order);
    case ScalarType::Float32:
        return LoadNumber<float>(at, order);
    case ScalarType::Float64:
        return LoadNumber<double>(at, order);
    }
    return 0;
}

// What the reader takes from a property.
enum class Role { Skipped, X, Y, Z, Corners };

struct Property {
    std::string name;
    bool isList = false;
    ScalarType countType = ScalarType::UInt8; // of a list
    ScalarType type = ScalarType::Float32;    // of the value, or of each value of a list
    // Stays Skipped unless AssignRoles finds that the mesh needs the property.
    Role role = Role::Skipped;
};

// The properties stay in the order of declaration, which is the order of the values in the data.
struct Element {
    std::string name;
    std::uint64_t count = 0;
    // Kept for errors that show up after the header has been read, such as data that ends too
    // early.
    std::size_t line = 0; // of its declaration
    std::vector<Property> properties;
    // Set by AssignRoles, once the header is complete.
    bool isFaces = false;
};

enum class Encoding { Ascii, LittleEndian, BigEndian };

// What the header declares.
struct PlyHeader {
    Encoding encoding = Encoding::Ascii;
    std::vector<Element> elements;
    // Its lines, that of "end_header" included.
    std::size_t lines = 0;
    // Filled in by AssignRoles; corner indices are checked against it, whatever the order of the
    // elements in the file.
    std::size_t vertexCount = 0;
};

// A number for a message: a whole number as one, any other as printf's %g.
std::string NumberText(double value) {
    // The bound keeps the cast within the range of long long. 7.0 becomes "7" and 2.5 stays "2.5";
    // NaN and infinities go to snprintf.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18) {
        return std::to_string(static_cast<long long>(value));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// `8 "face" elements`: a count of the elements of a name that the header
// gives.
std::string Instances(std::uint64_t count, const std::string& element) {
    return std::to_string(count) + " \"" + element + "\" element" + (count == 1 ? "" : "s");
}

constexpr const char* kNotPly = "not a PLY file: its first line must be \"ply\"";
// What follows the description of header bytes that are not text.
constexpr const char* kHeaderNotText = ": the header must be text, up to a line \"end_header\"";

// Reads the header from the stream, line by line, and takes it.
class HeaderParser {
public:
    PlyHeader Read(ByteStream& bytes);

private:
    // False once the line was "end_header".
    bool ReadLine(std::string_view line);
    void ReadHeaderLine();
    void ReadProperty();
    void AssignRoles();
    [[noreturn]] void TooLong(std::string_view start);

    PlyHeader m_header;
    // Lets ReadLine refuse a second format line, and an "end_header" that comes without one.
    bool m_formatRead = false;
    std::size_t m_line = 0;
    // Views into the stream's window, valid while the line they were split from is being handled.
    std::vector<std::string_view> m_tokens;
};

PlyHeader HeaderParser::Read(ByteStream& bytes) {
    // The window holds the whole header, which is taken once it has ended.
    std::size_t at = 0;
    // `at` is the offset of the next line within the window; nothing is taken from the stream
    // until the loop is done.
    for (bool more = true; more;) {
        std::string_view window = bytes.Window();
        std::size_t end;
        for (std::size_t searched = at;
             (end = window.find('\n', searched)) == std::string_view::npos &&
             window.size() <= kLongestPlyHeader && !bytes.Ended();
             window = bytes.Window()) {
            // The next search starts where the old window ended, so bytes already searched are not
            // searched again. The window is fetched anew after each Fill, which may have changed
            // it.
            searched = window.size();
            bytes.Fill(window.size() + 1);
        }
        // A line that ends must have its newline before the bound; one without an end is too long
        // once the window has grown past the bound.
        if (end == std::string_view::npos ? window.size() > kLongestPlyHeader
                                          : end >= kLongestPlyHeader) {
            TooLong(window.substr(at, kLongestPlyHeader - at));
        }
        // The input has ended and no line is left. If no line was read at all, the input was
        // empty, and the message says that it is not a PLY file.
        if (at == window.size()) {
            throw MeshFileError(
                m_line, m_line == 0 ? kNotPly : "the header ends without an \"end_header\" line");
        }
        // A last line without a newline runs to the end of the window: npos as a length means all
        // that is left.
        std::string_view line = window.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? window.size() : end + 1;
        more = ReadLine(line);
    }
    // Leaves the stream at the first byte of the data, directly behind the newline of
    // "end_header".
    bytes.Take(at);
    m_header.lines = m_line;
    // Runs after the last header line because the vertex and face elements may come in either
    // order.
    AssignRoles();
    return std::move(m_header);
}

// The line that the header's bound cuts, whose start is `start`.
void HeaderParser::TooLong(std::string_view start) {
    // ReadLine never saw this line, so it is counted here for the messages.
    ++m_line;
    // A character of several bytes may stand cut at the bound.
    if (auto fault =
            FindTextFault(start.substr(0, start.size() - std::min<std::size_t>(start.size(), 3)))) {
        throw MeshFileError(m_line, fault->what + kHeaderNotText);
    }
    // A first line this long cannot be "ply", so the message says that rather than speak of a long
    // header.
    if (m_line == 1) {
        throw MeshFileError(1, kNotPly);
    }
    throw MeshFileError(m_line, "the header goes on past its first " +
                                    std::to_string(kLongestPlyHeader >> 20) +
                                    " MB without an \"end_header\" line");
}

bool HeaderParser::ReadLine(std::string_view line) {
    // Counted before any check, so that each error names the line it is about.
    ++m_line;
    // Lines may end in CR LF; the window was split at the LF alone.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (auto fault = FindTextFault(line)) {
        throw MeshFileError(m_line, fault->what + kHeaderNotText);
    }
    SplitTokens(line, m_tokens);
    if (m_line == 1) {
        if (m_tokens.size() != 1 || m_tokens[0] != "ply") {
            throw MeshFileError(1, kNotPly);
        }
        return true;
    }
    // Blank lines are accepted after the first line and still count.
    if (m_tokens.empty()) {
        return true;
    }
    const std::string_view keyword = m_tokens[0];
    if (keyword == "format") {
        // Elements are refused before the format line as well, since the line is then met with
        // elements already in the list.
        if (m_formatRead || !m_header.elements.empty()) {
            throw MeshFileError(m_line, "the format line must come once, before the elements");
        }
        if (m_tokens.size() != 3) {
            throw MeshFileError(m_line, "the format line needs a format and a version");
        }
        if (m_tokens[1] == "ascii") {
            m_header.encoding = Encoding::Ascii;
        } else if (m_tokens[1] == "binary_little_endian") {
            m_header.encoding = Encoding::LittleEndian;
        } else if (m_tokens[1] == "binary_big_endian") {
            m_header.encoding = Encoding::BigEndian;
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

// Handles the lines that ReadLine does not settle itself: comments, elements and properties. Any
// other keyword is an error rather than skipped.
void HeaderParser::ReadHeaderLine() {
    const std::string_view keyword = m_tokens[0];
    if (keyword == "comment" || keyword == "obj_info") {
        return;
    }
    if (keyword == "element") {
        long long count;
        if (m_tokens.size() != 3) {
            throw MeshFileError(m_line, "an element needs a name and a count");
        }
        // The count has no upper limit here; AssignRoles limits the vertices, and the readers find
        // out when the data holds less than announced.
        if (!ParseInteger(m_tokens[2], count) || count < 0) {
            throw MeshFileError(m_line, "the count " + Quoted(m_tokens[2]) + " of element " +
                                            Quoted(m_tokens[1]) +
                                            " is not a whole number of 0 or more");
        }
        Element element;
        element.name = std::string(m_tokens[1]);
        element.count = static_cast<std::uint64_t>(count);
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
    if (m_header.elements.empty()) {
        throw MeshFileError(m_line, "a property before any element");
    }
    // Throws for an unknown name, so the callers below always get a type.
    auto typeNamed = [&](std::string_view name) {
        for (const TypeName& known : kTypeNames) {
            if (known.name == name) {
                return known.type;
            }
        }
        throw MeshFileError(m_line, Quoted(name) + " is not a type: char, uchar, short, ushort, "
                                                   "int, uint, float, double, or int8 to float64");
    };
    Property property;
    // The second token alone decides that a list is meant, so an incomplete list line gets the
    // message about lists.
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
    // Properties carry no element name; they belong to the element declared last.
    m_header.elements.back().properties.push_back(std::move(property));
}

// Finds the vertex and face elements and marks the properties the mesh is made of. The pointers
// into the element list stay valid because no element is added any more.
void HeaderParser::AssignRoles() {
    Element* vertices = nullptr;
    Element* faces = nullptr;
    for (Element& element : m_header.elements) {
        // Pairs each name with the address of its pointer, so that one loop body finds both
        // elements and refuses a duplicate of either.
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
    // Corners are stored as int, so with at most INT_MAX vertices the highest index, INT_MAX - 1,
    // still fits.
    if (vertices->count > static_cast<std::uint64_t>(INT_MAX)) {
        throw MeshFileError(vertices->line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    m_header.vertexCount = static_cast<std::size_t>(vertices->count);
    const std::pair<const char*, Role> axes[] = {{"x", Role::X}, {"y", Role::Y}, {"z", Role::Z}};
    for (const auto& axis : axes) {
        const char* name = axis.first;
        // Finds the first property of the name; a second "x" would keep the role Skipped.
        auto found = std::find_if(vertices->properties.begin(), vertices->properties.end(),
                                  [&](const Property& p) { return p.name == name; });
        if (found == vertices->properties.end()) {
            throw MeshFileError(vertices->line,
                                std::string("the \"vertex\" element has no property \"") + name +
                                    "\"");
        }
        if (found->isList) {
            throw MeshFileError(vertices->line, std::string("the vertex property \"") + name +
                                                    "\" is a list, not a number");
        }
        found->role = axis.second;
    }
    faces->isFaces = true;
    // "vertex_indices" is tried first. If it exists but is no list, that is an error, and
    // "vertex_index" is not tried instead.
    for (const char* name : {"vertex_indices", "vertex_index"}) {
        auto found = std::find_if(faces->properties.begin(), faces->properties.end(),
                                  [&](const Property& p) { return p.name == name; });
        if (found != faces->properties.end()) {
            if (!found->isList) {
                throw MeshFileError(faces->line, std::string("the face property \"") + name +
                                                     "\" is a number, not a list");
            }
            found->role = Role::Corners;
            return;
        }
    }
    throw MeshFileError(faces->line, "the \"face\" element has no list \"vertex_indices\"");
}

// The mesh that the data makes, and what its readers share: where reading
// is, for messages, and the taking of values and corners.
class PlyData {
public:
    // With the number of the data's bytes, where it is known.
    PlyData(const PlyHeader& header, std::optional<std::uint64_t> dataSize);

    static void TakeValue(const Property& property, double value, std::array<double, 3>& position);
    void TakeCorners(double count);
    // Reading a corner is the most frequent step: its failure is apart.
    void TakeCorner(double index) {
        // The test is negated so that NaN, for which both comparisons are false, is refused too.
        // With 3 vertices, 0, 1 and 2 pass, while 3, -1 and 1.5 go to RefuseCorner. The cast below
        // relies on this check.
        if (!(index >= 0 && index < static_cast<double>(m_header.vertexCount)) ||
            index != std::floor(index)) {
            RefuseCorner(index);
        }
        mesh.polygonVertices.push_back(static_cast<int>(index));
    }
    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void Truncated(const Element& element, std::uint64_t read) const;

    MeshFile mesh;
    // Where reading is: the line, in "ascii" data; the element and its
    // instance, in binary data.
    std::size_t line = 0;
    // Null while text is read; Fail tells by this whether to name a line or an element's instance.
    const Element* element = nullptr;
    std::uint64_t instance = 0;

private:
    [[noreturn]] void RefuseCorner(double index) const;

    // Refers to the caller's header, which must therefore live as long as this object.
    const PlyHeader& m_header;
};

// Sizes the mesh for the data, when its size is known: every value takes at
// least a byte of binary data, or two bytes of text ("0 "), so reserving no
// more than the data can hold bounds memory by its size, whatever the counts
// say.
PlyData::PlyData(const PlyHeader& header, std::optional<std::uint64_t> dataSize)
    : m_header(header) {
    // Without a known size nothing is reserved, and the vectors grow as the data arrives.
    if (!dataSize) {
        return;
    }
    for (const Element& declared : m_header.elements) {
        std::uint64_t least = 0;
        // A binary list may be empty, so only its count is sure to take bytes. A text vertex with
        // x, y and z needs about 6 bytes, so 600 bytes of data reserve room for at most 100
        // vertices, even if the header announces millions.
        for (const Property& property : declared.properties) {
            least += m_header.encoding == Encoding::Ascii
                         ? 2
                         : SizeOf(property.isList ? property.countType : property.type);
        }
        // An element without properties gives 0 bytes, which must not become a divisor.
        const auto most =
            static_cast<std::size_t>(least == 0 ? 0 : std::min(declared.count, *dataSize / least));
        if (declared.isFaces) {
            mesh.polygonSizes.reserve(most);
        } else if (declared.name == "vertex") {
            mesh.positions.reserve(most);
        }
    }
}

void PlyData::Fail(const std::string& what) const {
    // Binary data has no lines, so the error names the instance instead, counted from 1: instance
    // 2 of "face" reads "face 3".
    if (element) {
        throw MeshFileError(0, element->name + " " + std::to_string(instance + 1) + ": " + what);
    }
    throw MeshFileError(line, what);
}

// Names the line in the header that made the promise, since the place where the data ends says
// little.
void PlyData::Truncated(const Element& truncated, std::uint64_t read) const {
    throw MeshFileError(truncated.line, "truncated: this line announces " +
                                            Instances(truncated.count, truncated.name) +
                                            ", the data ends after " + std::to_string(read));
}

void PlyData::TakeValue(const Property& property, double value, std::array<double, 3>& position) {
    switch (property.role) {
    case Role::X:
        position[0] = value;
        break;
    case Role::Y:
        position[1] = value;
        break;
    case Role::Z:
        position[2] = value;
        break;
    // Skipped values are dropped here. Corners are no concern of this method: they are always a
    // list, and lists go through TakeCorners and TakeCorner.
    default:
        break;
    }
}

void PlyData::TakeCorners(double count) {
    // Both callers have refused negative and fractional counts before, so what is caught here is
    // 0.
    if (count < 1) {
        Fail("a face needs at least one corner, this one has 0");
    }
    if (count > INT_MAX) {
        Fail("a face of more than " + std::to_string(INT_MAX) + " corners");
    }
    // The size is stored before the corners themselves, which follow one by one through
    // TakeCorner; the two vectors together describe the polygons.
    mesh.polygonSizes.push_back(static_cast<int>(count));
}

void PlyData::RefuseCorner(double index) const {
    const std::size_t vertices = m_header.vertexCount;
    // Repeats the range test of TakeCorner to pick the message. Range goes first: with 3 vertices,
    // 7.5 is reported as out of range and 1.5 as not a whole number.
    if (!(index >= 0 && index < static_cast<double>(vertices))) {
        Fail("vertex index " + NumberText(index) + " is out of range: the file has " +
             std::to_string(vertices) + (vertices == 1 ? " vertex" : " vertices") +
             ", counted from 0");
    }
    Fail("vertex index " + NumberText(index) + " is not a whole number");
}

// AsciiData keeps its place in members from one block to the next, so a block may end after any
// line.
bool EveryLineMayEnd(std::string_view) {
    return true;
}

// "ascii" data, one element a line, read block by block.
class AsciiData final : public TextMeshReader {
public:
    AsciiData(const PlyHeader& header, std::optional<std::uint64_t> dataSize)
        : m_header(header), m_data(header, dataSize) {
        // The first elements may have no lines at all; the first line of the data must meet the
        // element it belongs to.
        SkipElementsWithoutLines();
    }

    void Read(const TextBlock& block) override;
    MeshFile Finish() override;
    std::vector<std::string> Warnings() const override { return m_data.mesh.warnings; }
    bool Done() const override { return m_done; }

private:
    void ReadElement(const Element& element);
    double Value(std::size_t at, ScalarType type);
    double Float32Value(std::string_view token);
    // Moves on to the next element with lines, if the current one has none.
    void SkipElementsWithoutLines();

    const PlyHeader& m_header;
    PlyData m_data;
    // The element read, and its instance.
    std::size_t m_element = 0;
    // Counts the finished instances of the current element, and is set back to 0 when the next one
    // begins.
    std::uint64_t m_instance = 0;
    bool m_done = false;
    std::vector<std::string_view> m_tokens;
};

void AsciiData::SkipElementsWithoutLines() {
    const std::vector<Element>& elements = m_header.elements;
    // A loop, because several elements in a row may have no lines. With 3 vertices, the instance
    // count reaches 3 after the third line and the reader moves on; an element of count 0 is
    // passed at once.
    while (m_element < elements.size() &&
           (elements[m_element].properties.empty() || m_instance == elements[m_element].count)) {
        ++m_element;
        m_instance = 0;
    }
}

void AsciiData::Read(const TextBlock& block) {
    LineWalker lines(block.text);
    std::string_view line;
    while (lines.Next(line)) {
        SplitTokens(line, m_tokens);
        if (m_tokens.empty()) {
            continue;
        }
        m_data.line = block.firstLine + lines.LineNumber() - 1;
        // One warning stands for all the text that follows, and reading stops there.
        if (m_element == m_header.elements.size()) {
            m_data.mesh.warnings.push_back("line " + std::to_string(m_data.line) +
                                           ": text after the last element skipped");
            m_done = true;
            return;
        }
        ReadElement(m_header.elements[m_element]);
        // Raised only after the line was read without error, so Finish can report it as the number
        // of instances that the data holds.
        ++m_instance;
        SkipElementsWithoutLines();
    }
}

MeshFile AsciiData::Finish() {
    // Elements that are complete or without lines have been passed already, so an element still
    // current here lacks instances.
    if (m_element < m_header.elements.size()) {
        m_data.Truncated(m_header.elements[m_element], m_instance);
    }
    m_data.mesh.objects.push_back({"", 0, m_data.mesh.polygonSizes.size()});
    return std::move(m_data.mesh);
}

// The callers make sure that the line has a token at `at`. Throws unless the token is a number of
// the type.
double AsciiData::Value(std::size_t at, ScalarType type) {
    if (IsInteger(type)) {
        long long value;
        if (!ParseInteger(m_tokens[at], value)) {
            m_data.Fail(Quoted(m_tokens[at]) + " is not an integer");
        }
        auto [low, high] = RangeOf(type);
        // Keeps text to what the declared type can hold: 300 for a uchar is an error, not a value
        // that wraps.
        if (value < low || value > high) {
            m_data.Fail(std::to_string(value) + " is out of the range of its type, " +
                        std::to_string(low) + " to " + std::to_string(high));
        }
        return static_cast<double>(value);
    }
    if (type == ScalarType::Float32) {
        return Float32Value(m_tokens[at]);
    }
    double value;
    if (!ParseNumber(m_tokens[at], value)) {
        m_data.Fail(Quoted(m_tokens[at]) + " is not a number");
    }
    return value;
}

// A float32 in text, rounded as a binary file would hold it.
double AsciiData::Float32Value(std::string_view token) {
    float value = 0;
    // Fail does not return, so neither of the two failing cases runs on into the next.
    switch (ReadFloat32(token, value)) {
    case Float32Token::Number:
        break;
    case Float32Token::OutOfRange:
        m_data.Fail(Quoted(token) + " is out of the range of its type, float (magnitudes up to " +
                    "about 3.4e38)");
    case Float32Token::NotNumber:
        m_data.Fail(Quoted(token) + " is not a number");
    }
    // Widening to double keeps the rounding: the text 0.1 comes out as 0.10000000149011612.
    return value;
}

// Walks the properties and the tokens of the line together, with `at` as the next token. The line
// must hold exactly the values that the properties ask for.
void AsciiData::ReadElement(const Element& element) {
    std::array<double, 3> position{};
    std::size_t at = 0;
    auto missing = [&](const Property& property) {
        m_data.Fail("the line ends before the property \"" + property.name + "\" of element \"" +
                    element.name + "\"");
    };
    for (const Property& property : element.properties) {
        if (at == m_tokens.size()) {
            missing(property);
        }
        if (!property.isList) {
            PlyData::TakeValue(property, Value(at++, property.type), position);
            continue;
        }
        const double count = Value(at++, property.countType);
        // The count may be declared with a floating type, so a value like 2.5 can get this far.
        if (count < 0 || count != std::floor(count)) {
            m_data.Fail("the list \"" + property.name + "\" cannot have " + NumberText(count) +
                        " values");
        }
        // Checked before the values are read, which lets the loop below index the tokens without a
        // test of its own. For "3 0 1" the list announces 3 values and the line has 2.
        if (count > static_cast<double>(m_tokens.size() - at)) {
            m_data.Fail("the list \"" + property.name + "\" announces " +
                        std::to_string(static_cast<long long>(count)) + " values, the line has " +
                        std::to_string(m_tokens.size() - at));
        }
        if (property.role == Role::Corners) {
            m_data.TakeCorners(count);
        }
        const auto values = static_cast<std::size_t>(count);
        for (std::size_t k = 0; k < values; ++k) {
            // Values of a list that is not used are parsed as well, so text that is no number is
            // refused there too.
            const double value = Value(at++, property.type);
            if (property.role == Role::Corners) {
                m_data.TakeCorner(value);
            }
        }
    }
    if (at < m_tokens.size()) {
        const std::size_t extra = m_tokens.size() - at;
        m_data.Fail(std::to_string(extra) + (extra == 1 ? " value" : " values") +
                    " more than element \"" + element.name + "\" declares");
    }
    // Comes last, so a line is recorded for a face whose values have all been accepted, and a
    // position once all axes are set.
    if (element.isFaces) {
        AddPolygonLine(m_data.mesh, m_data.line);
    } else if (element.name == "vertex") {
        m_data.mesh.positions.push_back(position);
    }
}

// Binary data, element by element, taken from the stream as each value
// needs it.
class BinaryData {
public:
    BinaryData(const PlyHeader& header, ByteStream& bytes, std::optional<std::uint64_t> dataSize)
        : m_header(header), m_data(header, dataSize), m_bytes(bytes),
          m_order(header.encoding == Encoding::LittleEndian ? ByteOrder::Little : ByteOrder::Big) {}
    MeshFile Read();
    std::vector<std::string> Warnings() const { return m_data.mesh.warnings; }

private:
    void ReadFixedSize(const Element& element, std::size_t recordSize);
    void ReadRecords(const Element& element);
    // The next value of the type, taken; the element is truncated after
    // `read` instances when the bytes end first.
    double Take(ScalarType type, std::uint64_t read) {
        const std::size_t size = SizeOf(type);
        // Guarantees that all bytes of the value stand together at At(); false means that the
        // input ended first.
        if (!m_bytes.Fill(size)) {
            m_data.Truncated(*m_data.element, read);
        }
        // Decoded before the bytes are taken, since At() points at them only until then.
        const double value = LoadScalar(m_bytes.At(), type, m_order);
        m_bytes.Take(size);
        return value;
    }

    const PlyHeader& m_header;
    PlyData m_data;
    ByteStream& m_bytes;
    ByteOrder m_order;
};

// Elements without lists: their records, all of one size, read a window's
// worth at a time; other elements than the vertices passed over.
void BinaryData::ReadFixedSize(const Element& element, std::size_t recordSize) {
    // The faces never come here because their corner list makes their size vary, so any other
    // element can be passed over without decoding.
    if (element.name != "vertex") {
        const std::uint64_t start = m_bytes.Taken();
        // A product past 64 bits would wrap to a small number of bytes; the largest value stands
        // for it instead, and no input is that long.
        const std::uint64_t bytes =
            element.count > UINT64_MAX / recordSize ? UINT64_MAX : element.count * recordSize;
        if (!m_bytes.Skip(bytes)) {
            // Counts the whole records that were passed: 30 bytes of 12-byte records make 2.
            m_data.Truncated(element, (m_bytes.Taken() - start) / recordSize);
        }
        return;
    }
    for (std::uint64_t k = 0; k < element.count;) {
        if (!m_bytes.Fill(recordSize)) {
            m_data.Truncated(element, k);
        }
        // Takes as many whole records as are held. With 100 bytes held and records of 12, these
        // are 8, and the 4 bytes left over wait for the next Fill. Fill has made sure of at least
        // one, so `k` always moves on.
        const auto records = static_cast<std::size_t>(
            std::min<std::uint64_t>(element.count - k, m_bytes.Held() / recordSize));
        const unsigned char* at = m_bytes.At();
        for (std::size_t n = 0; n < records; ++n) {
            std::array<double, 3> position{};
            // Goes through the unused properties too, because their bytes have to be stepped over.
            for (const Property& property : element.properties) {
                PlyData::TakeValue(property, LoadScalar(at, property.type, m_order), position);
                at += SizeOf(property.type);
            }
            m_data.mesh.positions.push_back(position);
        }
        m_bytes.Take(records * recordSize);
        k += records;
    }
}

// For elements with a list, whose instances differ in size: where one ends is known only after its
// counts have been read.
void BinaryData::ReadRecords(const Element& element) {
    for (std::uint64_t k = 0; k < element.count; ++k) {
        // Set before anything is read, so that Fail names the instance being read.
        m_data.instance = k;
        std::array<double, 3> position{};
        for (const Property& property : element.properties) {
            if (!property.isList) {
                PlyData::TakeValue(property, Take(property.type, k), position);
                continue;
            }
            const double count = Take(property.countType, k);
            if (count < 0 || count != std::floor(count)) {
                m_data.Fail("the list \"" + property.name + "\" cannot have " + NumberText(count) +
                            " values");
            }
            const std::size_t valueSize = SizeOf(property.type);
            if (property.role != Role::Corners) {
                // Past 2^64 bytes, no data holds the list.
                const bool endless = count >= 0x1p64 / static_cast<double>(valueSize);
                // The test comes before the cast and the product, neither of which could hold such
                // a count. For values of 4 bytes the limit is 2^62.
                if (!m_bytes.Skip(endless ? UINT64_MAX
                                          : static_cast<std::uint64_t>(count) * valueSize)) {
                    m_data.Truncated(element, k);
                }
                continue;
            }
            // Refuses counts below 1 or above INT_MAX, which makes the cast in the loop below
            // sound.
            m_data.TakeCorners(count);
            for (auto left = static_cast<std::size_t>(count); left > 0;) {
                if (!m_bytes.Fill(valueSize)) {
                    m_data.Truncated(element, k);
                }
                // Decodes what is already held in one go: 5 corners of 4 bytes with 12 bytes held
                // are read as 3 and then 2. A long list thus never has to be held whole.
                const std::size_t run = std::min(left, m_bytes.Held() / valueSize);
                const unsigned char* at = m_bytes.At();
                for (std::size_t n = 0; n < run; ++n, at += valueSize) {
                    m_data.TakeCorner(LoadScalar(at, property.type, m_order));
                }
                m_bytes.Take(run * valueSize);
                left -= run;
            }
        }
        if (element.isFaces) {
            // Stores the face's number, counted from 1, where text data stores a line; Read marks
            // the mesh accordingly.
            AddPolygonLine(m_data.mesh, k + 1);
        } else if (element.name == "vertex") {
            m_data.mesh.positions.push_back(position);
        }
    }
}

MeshFile BinaryData::Read() {
    for (const Element& element : m_header.elements) {
        // Take and Fail use this pointer, so it must be set before the first value of the element
        // is read.
        m_data.element = &element;
        m_data.instance = 0;
        // Also true for an element without properties, whose record size then stays 0.
        const bool fixedSize = std::none_of(element.properties.begin(), element.properties.end(),
                                            [](const Property& p) { return p.isList; });
        if (!fixedSize) {
            ReadRecords(element);
            continue;
        }
        std::size_t recordSize = 0;
        for (const Property& property : element.properties) {
            recordSize += SizeOf(property.type);
        }
        // An element without properties has no bytes in the data, and ReadFixedSize divides by the
        // record size.
        if (recordSize > 0) {
            ReadFixedSize(element, recordSize);
        }
    }
    // `element` must not be left pointing at the last element once no instance is being read.
    m_data.element = nullptr;
    // The bytes after the last element are counted where their number is
    // known, and otherwise only seen to be there.
    const std::optional<std::uint64_t> size = m_bytes.Size();
    if (size && *size > m_bytes.Taken()) {
        m_data.mesh.warnings.push_back(std::to_string(*size - m_bytes.Taken()) +
                                       " bytes after the last element skipped");
    } else if (!size && m_bytes.Fill(1)) {
        m_data.mesh.warnings.push_back("bytes after the last element skipped, unread");
    }
    // Tells the users of the mesh that its faces carry numbers and not lines of the file.
    m_data.mesh.numbersFaces = true;
    m_data.mesh.objects.push_back({"", 0, m_data.mesh.polygonSizes.size()});
    return std::move(m_data.mesh);
}

} // namespace

MeshFile ReadPly(ByteStream& bytes, const ReadingOptions& options) {
    try {
        // Taken before the data size is worked out, since Taken() must already include the header.
        const PlyHeader header = HeaderParser().Read(bytes);
        std::optional<std::uint64_t> dataSize = bytes.Size();
        if (dataSize) {
            // What is left after the header; the minimum keeps the subtraction from wrapping below
            // 0.
            dataSize = *dataSize - std::min(*dataSize, bytes.Taken());
        }
        if (header.encoding == Encoding::Ascii) {
            AsciiData reader(header, dataSize);
            // Starting from the header's line count lets messages about the data name lines of the
            // whole file.
            TextBlocks blocks(bytes, header.lines, "an ascii PLY file must be text", options,
                              EveryLineMayEnd);
            return ReadTextMesh(blocks, reader);
        }
        BinaryData data(header, bytes, dataSize);
        // A try of its own, inside the scope of `data`, so that the warnings gathered before the
        // failure can still be read from it.
        try {
            return data.Read();
        } catch (const MeshFileError& error) {
            // Thrown anew with the same line and text, now with the warnings added.
            throw MeshFileError(error.Line(), error.what(), data.Warnings());
        } catch (const std::bad_alloc&) {
            throw OutOfMemory([&] { return data.Warnings(); });
        }
    } catch (const std::bad_alloc&) {
        // Before any data: no warnings yet.
        throw OutOfMemory();
    }
}

// Wraps the bytes in a stream, so that a text in memory and a file are read by the same code.
MeshFile ReadPly(std::string_view bytes, const ReadingOptions& options) {
    ByteStream stream(bytes, options.blockBytes);
    return ReadPly(stream, options);
}

} // namespace tessarin_host
