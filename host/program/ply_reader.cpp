/*
 * Turns the bytes of a PLY file, text or binary, into a mesh of positions and polygons. Parse runs
 * fixed steps: the header fills a list of elements, roles mark the few properties the mesh needs,
 * memory is reserved, and one of two readers walks the data in header order. Both readers hand
 * their values to TakeValue, TakeCorners and TakeCorner, so corners meet the same checks in text
 * and in binary. The first fault throws MeshFileError, and the partly filled mesh goes with the
 * parser.
 */
#include "ply_reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "byte_order.h"
#include "text_encoding.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// A type added here needs a case in the helpers below: IsInteger takes whatever is not one of the
// two floats for an integer, and RangeOf gives a type it does not name the range of UInt32.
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
    // No enumerator comes here. A size of 0 would make ReadBinaryElement divide by zero, so a new
    // type must get its own case.
    return 0;
}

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
    // Stands for UInt32: AsciiValue asks for a range only after IsInteger, so the floats do not
    // reach it.
    default:
        return {0, UINT32_MAX};
    }
}

// Every value of every type is exact as a double.
inline double LoadScalar(const unsigned char* at, ScalarType type, ByteOrder order) {
    // Reads SizeOf(type) bytes without a bounds check; ReadBinaryElement makes sure beforehand
    // that they are there.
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

// The order of the properties in an element is the order of their values in the data, so skipped
// ones are kept too: they tell how far to step.
struct Property {
    std::string name;
    bool isList = false;
    ScalarType countType = ScalarType::UInt8; // of a list
    ScalarType type = ScalarType::Float32;    // of the value, or of each value of a list
    Role role = Role::Skipped;
};

// The count is what the header claims; the readers check it against the lines or bytes that are
// there.
struct Element {
    std::string name;
    std::size_t count = 0;
    std::size_t line = 0; // of its declaration
    std::vector<Property> properties;
    bool isFaces = false;
};

enum class Encoding { Ascii, LittleEndian, BigEndian };

// A number for a message: a whole number as one, any other as printf's %g.
std::string NumberText(double value) {
    // Infinity equals its own floor, so finiteness is tested first, and the bound of 1e18 keeps
    // the cast within long long. 7.0 gives "7", 2.5 gives "2.5" and 1e20 gives "1e+20".
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18) {
        return std::to_string(static_cast<long long>(value));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// `8 "face" elements`: a count of the elements of a name that the header
// gives.
std::string Instances(std::size_t count, const std::string& element) {
    return std::to_string(count) + " \"" + element + "\" element" + (count == 1 ? "" : "s");
}

// Holds the state of a single parse. The bytes are viewed, not copied, so they must outlive the
// parser, and Parse can run only once, since it moves the mesh out.
class PlyParser {
public:
    explicit PlyParser(std::string_view bytes) : m_bytes(bytes) {}
    MeshFile Parse();

private:
    void ReadHeader();
    void ReadHeaderLine();
    void ReadProperty();
    void AssignRoles();
    void ReserveForData();
    void ReadAscii();
    void ReadAsciiElement(const Element& element);
    double AsciiValue(std::size_t at, ScalarType type);
    void ReadBinary();
    void ReadBinaryElement(const Element& element);
    static void TakeValue(const Property& property, double value, std::array<double, 3>& position);
    void TakeCorners(double count);
    // Reading a corner is the most frequent step: its failure is apart.
    void TakeCorner(double index) {
        // Written as a negated range test so that NaN, which fails every ordered comparison, is
        // refused too. With 8 vertices 7 passes, while 8, -1 and 2.5 do not. AssignRoles caps the
        // vertex count at INT_MAX, so an index that passes fits an int.
        if (!(index >= 0 && index < static_cast<double>(m_vertexCount)) ||
            index != std::floor(index)) {
            RefuseCorner(index);
        }
        m_mesh.polygonVertices.push_back(static_cast<int>(index));
    }
    [[noreturn]] void RefuseCorner(double index) const;
    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void Truncated(const Element& element, std::size_t read) const;

    std::string_view m_bytes;
    Encoding m_encoding = Encoding::Ascii;
    std::vector<Element> m_elements;
    // Comes from the header, not from the positions read so far, so the faces may stand before the
    // vertices in the file.
    std::size_t m_vertexCount = 0;
    std::size_t m_bodyStart = 0;
    std::size_t m_headerLines = 0;
    MeshFile m_mesh;

    // Where reading is: the line, in the header and in "ascii" data; the
    // byte, and the element and its instance, in binary data.
    std::size_t m_line = 0;
    std::size_t m_at = 0;
    const Element* m_element = nullptr;
    std::size_t m_instance = 0;
    // Refilled for each line; what must last longer, such as a name, is copied into a string.
    std::vector<std::string_view> m_tokens;
};

void PlyParser::Fail(const std::string& what) const {
    // Binary data has no lines, so a fault there names the element and its instance counted from
    // 1: m_instance 2 of "face" gives "face 3: ...". m_element is null until the binary data
    // begins, so faults before that carry the line.
    if (m_encoding != Encoding::Ascii && m_element) {
        throw MeshFileError(0,
                            m_element->name + " " + std::to_string(m_instance + 1) + ": " + what);
    }
    throw MeshFileError(m_line, what);
}

// Points at the header line that declares the element, as its count is what the data fails to
// meet. `read` counts whole instances: with 8 announced and 5 read, the message ends in "the data
// ends after 5".
void PlyParser::Truncated(const Element& element, std::size_t read) const {
    throw MeshFileError(element.line, "truncated: this line announces " +
                                          Instances(element.count, element.name) +
                                          ", the data ends after " + std::to_string(read));
}

void PlyParser::ReadHeader() {
    bool ended = false;
    bool formatRead = false;
    std::size_t at = 0;
    while (!ended) {
        // m_line counts the lines already taken, so 0 here means an empty file; otherwise the
        // bytes ran out before "end_header".
        if (at == m_bytes.size()) {
            throw MeshFileError(m_line, m_line == 0
                                            ? "not a PLY file: its first line must be \"ply\""
                                            : "the header ends without an \"end_header\" line");
        }
        // A last line without a newline runs to the end of the bytes, which leaves `at` at their
        // size.
        std::size_t end = m_bytes.find('\n', at);
        std::string_view line = m_bytes.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? m_bytes.size() : end + 1;
        ++m_line;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Checked line by line, not over all the bytes at once, because binary data behind the
        // header need not be text.
        if (auto fault = FindTextFault(line)) {
            throw MeshFileError(m_line, fault->what + ": the header must be text, up to a line "
                                                      "\"end_header\"");
        }
        SplitTokens(line, m_tokens);
        if (m_line == 1) {
            if (m_tokens.size() != 1 || m_tokens[0] != "ply") {
                throw MeshFileError(1, "not a PLY file: its first line must be \"ply\"");
            }
            continue;
        }
        if (m_tokens.empty()) {
            continue;
        }
        const std::string_view keyword = m_tokens[0];
        if (keyword == "format") {
            if (formatRead || !m_elements.empty()) {
                throw MeshFileError(m_line, "the format line must come once, before the elements");
            }
            if (m_tokens.size() != 3) {
                throw MeshFileError(m_line, "the format line needs a format and a version");
            }
            if (m_tokens[1] == "ascii") {
                m_encoding = Encoding::Ascii;
            } else if (m_tokens[1] == "binary_little_endian") {
                m_encoding = Encoding::LittleEndian;
            } else if (m_tokens[1] == "binary_big_endian") {
                m_encoding = Encoding::BigEndian;
            } else {
                throw MeshFileError(m_line, Quoted(m_tokens[1]) +
                                                " is not a format: ascii, binary_little_endian or "
                                                "binary_big_endian");
            }
            if (m_tokens[2] != "1.0") {
                throw MeshFileError(m_line, "version " + Quoted(m_tokens[2]) +
                                                " cannot be read, only version 1.0");
            }
            formatRead = true;
        } else if (keyword == "end_header") {
            // Without this, m_encoding would keep its initial Ascii and binary data would be read
            // as text.
            if (!formatRead) {
                throw MeshFileError(m_line, "the header has no format line");
            }
            ended = true;
        } else {
            ReadHeaderLine();
        }
    }
    // m_line moves on through "ascii" data, so the length of the header is kept apart, to be added
    // to line numbers counted from the start of the data.
    m_headerLines = m_line;
    m_bodyStart = at;
}

// Needs at least one token in m_tokens; ReadHeader sees to that by passing over blank lines.
void PlyParser::ReadHeaderLine() {
    const std::string_view keyword = m_tokens[0];
    if (keyword == "comment" || keyword == "obj_info") {
        return;
    }
    if (keyword == "element") {
        long long count;
        if (m_tokens.size() != 3) {
            throw MeshFileError(m_line, "an element needs a name and a count");
        }
        // A negative count must be refused before the cast to std::size_t, where -1 would become
        // the largest value. 0 is allowed.
        if (!ParseInteger(m_tokens[2], count) || count < 0) {
            throw MeshFileError(m_line, "the count " + Quoted(m_tokens[2]) + " of element " +
                                            Quoted(m_tokens[1]) +
                                            " is not a whole number of 0 or more");
        }
        Element element;
        element.name = std::string(m_tokens[1]);
        element.count = static_cast<std::size_t>(count);
        element.line = m_line;
        m_elements.push_back(std::move(element));
        return;
    }
    if (keyword == "property") {
        ReadProperty();
        return;
    }
    throw MeshFileError(m_line, Quoted(keyword) + " is not a header line: element, property, "
                                                  "comment, obj_info or end_header");
}

// The property goes to the element declared last, so the order of the header lines decides:
// "property float x" after "element vertex 8" belongs to "vertex".
void PlyParser::ReadProperty() {
    if (m_elements.empty()) {
        throw MeshFileError(m_line, "a property before any element");
    }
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
    // A list has five tokens: "property list uchar int vertex_indices" gives the count type UInt8
    // and the value type Int32. A single value has three, as in "property float x".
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
    m_elements.back().properties.push_back(std::move(property));
}

// Checks all that the mesh needs from the header before any data is read. It runs once the header
// is whole, as elements may come in any order, and its pointers into m_elements hold because the
// list no longer grows.
void PlyParser::AssignRoles() {
    Element* vertices = nullptr;
    Element* faces = nullptr;
    for (Element& element : m_elements) {
        // `found` is the address of one of the two local pointers, so the same loop body fills
        // either. A pointer already set means a second element of that name.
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
    // Corners are stored as int, so the highest index, the count less 1, has to fit one.
    if (vertices->count > static_cast<std::size_t>(INT_MAX)) {
        throw MeshFileError(vertices->line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    m_vertexCount = vertices->count;
    const std::pair<const char*, Role> axes[] = {{"x", Role::X}, {"y", Role::Y}, {"z", Role::Z}};
    for (const auto& axis : axes) {
        const char* name = axis.first;
        // Takes the first property of that name; a second "x" keeps the role Skipped and is merely
        // stepped over.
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
    // A face with both names is read by "vertex_indices", and the other stays skipped. A property
    // found here that is not a list ends the search with an error, without a try of the next name.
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

// The readers pass in single values whatever their role, and those without an axis are dropped
// here. For an element other than "vertex" the position stays zero and is not stored.
void PlyParser::TakeValue(const Property& property, double value, std::array<double, 3>& position) {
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
    default:
        break;
    }
}

// Opens a polygon, so it must come once per face and before its TakeCorner calls: the sizes have
// to add up to the length of polygonVertices. Callers have refused negative and fractional counts,
// so a count below 1 is 0.
void PlyParser::TakeCorners(double count) {
    if (count < 1) {
        Fail("a face needs at least one corner, this one has 0");
    }
    if (count > INT_MAX) {
        Fail("a face of more than " + std::to_string(INT_MAX) + " corners");
    }
    m_mesh.polygonSizes.push_back(static_cast<int>(count));
}

// Repeats the range test to choose the message: with 8 vertices, 9 and 9.5 are out of range, and
// 2.5 is not a whole number.
void PlyParser::RefuseCorner(double index) const {
    if (!(index >= 0 && index < static_cast<double>(m_vertexCount))) {
        Fail("vertex index " + NumberText(index) + " is out of range: the file has " +
             std::to_string(m_vertexCount) + (m_vertexCount == 1 ? " vertex" : " vertices") +
             ", counted from 0");
    }
    Fail("vertex index " + NumberText(index) + " is not a whole number");
}

// Text can spell a number that its declared type cannot hold, so integers are held to the range:
// "300" for a uchar is refused. The caller must make sure that `at` is a token of the line.
double PlyParser::AsciiValue(std::size_t at, ScalarType type) {
    if (IsInteger(type)) {
        long long value;
        if (!ParseInteger(m_tokens[at], value)) {
            Fail(Quoted(m_tokens[at]) + " is not an integer");
        }
        auto [low, high] = RangeOf(type);
        if (value < low || value > high) {
            Fail(std::to_string(value) + " is out of the range of its type, " +
                 std::to_string(low) + " to " + std::to_string(high));
        }
        return static_cast<double>(value);
    }
    double value;
    if (!ParseNumber(m_tokens[at], value)) {
        Fail(Quoted(m_tokens[at]) + " is not a number");
    }
    return value;
}

// Takes the current line as exactly one instance, and both too few and too many tokens are faults.
// For a face with a single list, "3 0 1 2" gives the count 3 and the corners 0, 1 and 2, and
// leaves `at` at 4, the end.
void PlyParser::ReadAsciiElement(const Element& element) {
    std::array<double, 3> position{};
    std::size_t at = 0;
    auto missing = [&](const Property& property) {
        Fail("the line ends before the property \"" + property.name + "\" of element \"" +
             element.name + "\"");
    };
    for (const Property& property : element.properties) {
        if (at == m_tokens.size()) {
            missing(property);
        }
        if (!property.isList) {
            TakeValue(property, AsciiValue(at++, property.type), position);
            continue;
        }
        const double count = AsciiValue(at++, property.countType);
        // The count type may be a float, so a fraction can occur. NaN is caught as well, since it
        // differs from its own floor.
        if (count < 0 || count != std::floor(count)) {
            Fail("the list \"" + property.name + "\" cannot have " + NumberText(count) + " values");
        }
        // Comes before TakeCorners and the cast, so a count beyond the line opens no polygon and
        // the loop stays within the tokens: "4 0 1 2" announces 4 with 3 left.
        if (count > static_cast<double>(m_tokens.size() - at)) {
            Fail("the list \"" + property.name + "\" announces " +
                 std::to_string(static_cast<long long>(count)) + " values, the line has " +
                 std::to_string(m_tokens.size() - at));
        }
        if (property.role == Role::Corners) {
            TakeCorners(count);
        }
        const auto values = static_cast<std::size_t>(count);
        for (std::size_t k = 0; k < values; ++k) {
            // Values of lists that are not corners are parsed too: `at` must move past them, and a
            // malformed one is still a fault.
            const double value = AsciiValue(at++, property.type);
            if (property.role == Role::Corners) {
                TakeCorner(value);
            }
        }
    }
    if (at < m_tokens.size()) {
        const std::size_t extra = m_tokens.size() - at;
        Fail(std::to_string(extra) + (extra == 1 ? " value" : " values") + " more than element \"" +
             element.name + "\" declares");
    }
    if (element.isFaces) {
        AddPolygonLine(m_mesh, m_line);
    } else if (element.name == "vertex") {
        m_mesh.positions.push_back(position);
    }
}

void PlyParser::ReadAscii() {
    const std::string_view body = m_bytes.substr(m_bodyStart);
    if (auto fault = FindTextFault(body)) {
        // The newlines before the fault give its line in the data: with a header of 10 lines and a
        // fault in the third data line, 10 + 1 + 2 = 13.
        const std::size_t line =
            m_headerLines + 1 +
            static_cast<std::size_t>(std::count(body.begin(), body.begin() + fault->offset, '\n'));
        throw MeshFileError(line, fault->what + ": an ascii PLY file must be text");
    }
    LineWalker lines(body);
    auto nextTokens = [&] {
        std::string_view line;
        // Blank lines are not instances. m_line moves only for a line with tokens, so a fault
        // points at the line whose values are being read.
        while (lines.Next(line)) {
            SplitTokens(line, m_tokens);
            if (!m_tokens.empty()) {
                m_line = m_headerLines + lines.LineNumber();
                return true;
            }
        }
        return false;
    };
    for (const Element& element : m_elements) {
        // Without properties there are no values to find, so no line is used up, whatever the
        // count; otherwise it would eat the lines of the next element.
        if (element.properties.empty()) {
            continue;
        }
        for (std::size_t k = 0; k < element.count; ++k) {
            if (!nextTokens()) {
                Truncated(element, k);
            }
            ReadAsciiElement(element);
        }
    }
    if (nextTokens()) {
        m_mesh.warnings.push_back("line " + std::to_string(m_line) +
                                  ": text after the last element skipped");
    }
}

// m_at must stand at the element's first byte and is left behind its last, where the next element
// begins. Records without a list all have one size and are checked together; a list makes sizes
// differ, so each value or list is checked on its own.
void PlyParser::ReadBinaryElement(const Element& element) {
    const ByteOrder order =
        m_encoding == Encoding::LittleEndian ? ByteOrder::Little : ByteOrder::Big;
    const auto* data = reinterpret_cast<const unsigned char*>(m_bytes.data());
    const std::size_t size = m_bytes.size();
    m_element = &element;
    const bool fixedSize = std::none_of(element.properties.begin(), element.properties.end(),
                                        [](const Property& p) { return p.isList; });
    if (fixedSize) {
        std::size_t recordSize = 0;
        for (const Property& property : element.properties) {
            recordSize += SizeOf(property.type);
        }
        // Happens only for an element without properties, and keeps the division below from a zero
        // divisor.
        if (recordSize == 0) {
            return;
        }
        // Dividing the bytes left avoids a product that a huge count could overflow. With 100
        // bytes left and records of 12, 8 are whole, so a count of 9 is truncated. Past this
        // check, count * recordSize fits.
        const std::size_t whole = (size - m_at) / recordSize;
        if (whole < element.count) {
            Truncated(element, whole);
        }
        if (element.name != "vertex") {
            m_at += element.count * recordSize;
            return;
        }
        for (std::size_t k = 0; k < element.count; ++k) {
            std::array<double, 3> position{};
            for (const Property& property : element.properties) {
                TakeValue(property, LoadScalar(data + m_at, property.type, order), position);
                m_at += SizeOf(property.type);
            }
            m_mesh.positions.push_back(position);
        }
        return;
    }
    for (std::size_t k = 0; k < element.count; ++k) {
        m_instance = k;
        std::array<double, 3> position{};
        for (const Property& property : element.properties) {
            const std::size_t countSize = property.isList ? SizeOf(property.countType) : 0;
            // m_at moves only over bytes already checked, so the difference cannot wrap below
            // zero.
            if (size - m_at < countSize) {
                Truncated(element, k);
            }
            // A single value counts as a list of one, so the check of the bytes left serves both
            // kinds.
            double count = 1;
            if (property.isList) {
                count = LoadScalar(data + m_at, property.countType, order);
                m_at += countSize;
                if (count < 0 || count != std::floor(count)) {
                    Fail("the list \"" + property.name + "\" cannot have " + NumberText(count) +
                         " values");
                }
            }
            const std::size_t valueSize = SizeOf(property.type);
            // Again a division instead of a product: with 10 bytes left and values of 4, 2 fit,
            // and a count of 3 is truncated. An infinite float count passes the floor test above
            // but stops here.
            if (count > static_cast<double>((size - m_at) / valueSize)) {
                Truncated(element, k);
            }
            if (property.role == Role::Corners) {
                TakeCorners(count);
                for (auto n = static_cast<std::size_t>(count); n > 0; --n) {
                    TakeCorner(LoadScalar(data + m_at, property.type, order));
                    m_at += valueSize;
                }
            } else if (!property.isList) {
                TakeValue(property, LoadScalar(data + m_at, property.type, order), position);
                m_at += valueSize;
            } else {
                m_at += static_cast<std::size_t>(count) * valueSize;
            }
        }
        if (element.isFaces) {
            // The face's number, from 1, takes the place of a line, which binary data does not
            // have; ReadBinary sets numbersFaces for such a mesh.
            AddPolygonLine(m_mesh, k + 1);
        } else if (element.name == "vertex") {
            m_mesh.positions.push_back(position);
        }
    }
}

void PlyParser::ReadBinary() {
    m_at = m_bodyStart;
    for (const Element& element : m_elements) {
        ReadBinaryElement(element);
    }
    m_element = nullptr;
    if (m_at < m_bytes.size()) {
        m_mesh.warnings.push_back(std::to_string(m_bytes.size() - m_at) +
                                  " bytes after the last element skipped");
    }
    m_mesh.numbersFaces = true;
}

void PlyParser::ReserveForData() {
    // Every value takes at least a byte of binary data, or two bytes of text
    // ("0 "), so reserving no more than the data can hold bounds memory by
    // the file's size, whatever the counts say.
    const std::size_t dataSize = m_bytes.size() - m_bodyStart;
    for (const Element& element : m_elements) {
        std::size_t least = 0;
        for (const Property& property : element.properties) {
            // A list counts with its count alone, as it may be empty. Three binary floats need 12
            // bytes, so 1200 bytes of data reserve at most 100 vertices, even if the header claims
            // a billion.
            least += m_encoding == Encoding::Ascii
                         ? 2
                         : SizeOf(property.isList ? property.countType : property.type);
        }
        const std::size_t most = least == 0 ? 0 : std::min(element.count, dataSize / least);
        if (element.isFaces) {
            m_mesh.polygonSizes.reserve(most);
        } else if (element.name == "vertex") {
            m_mesh.positions.reserve(most);
        }
    }
}

// The order matters: AssignRoles needs the whole header, ReserveForData needs isFaces and
// m_bodyStart, and the readers need the roles and the vertex count.
MeshFile PlyParser::Parse() {
    ReadHeader();
    AssignRoles();
    ReserveForData();
    if (m_encoding == Encoding::Ascii) {
        ReadAscii();
    } else {
        ReadBinary();
    }
    // All faces form one object with an empty name. It is added last because the number of
    // polygons is known only after the data.
    m_mesh.objects.push_back({"", 0, m_mesh.polygonSizes.size()});
    // A member is not moved by a plain return, so without std::move the whole mesh would be
    // copied.
    return std::move(m_mesh);
}

} // namespace

MeshFile ReadPly(std::string_view bytes) {
    return PlyParser(bytes).Parse();
}

} // namespace tessarin_host
