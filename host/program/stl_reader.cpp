#include "stl_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "byte_order.h"
#include "text_encoding.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

constexpr std::size_t kHeaderSize = 80;
constexpr std::size_t kRecordSize = 50; // a normal, three corners, two attribute bytes
// The triangle count, four bytes, lies between the header and the first record.
constexpr std::size_t kFirstRecord = kHeaderSize + 4;

// The bytes begin with the keyword "solid", after blanks if any.
bool BeginsWithSolid(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || bytes.substr(first, 5) != "solid") {
        return false;
    }
    // The keyword must end here or be followed by a blank, so "solidify" does not pass, while a
    // file of nothing but "solid" does.
    return first + 5 == bytes.size() ||
           std::string_view(" \t\r\n").find(bytes[first + 5]) != std::string_view::npos;
}

MeshFile FinishedMesh(MeshFile mesh) {
    if (mesh.polygonSizes.empty()) {
        throw MeshFileError(0, "the file has no triangle, so there is nothing to examine");
    }
    return mesh;
}

// `bytes` must be exactly as long as `count` records require; ReadStl has compared the two, so the
// loop reads without bounds checks.
MeshFile ReadBinaryStl(std::string_view bytes, std::size_t count) {
    MeshFile mesh;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + kFirstRecord;
    // Vertex indexes are ints, so 715,827,882 triangles are the most that fit. The test comes
    // before the vectors are sized.
    if (count * 3 > static_cast<std::size_t>(INT_MAX)) {
        throw MeshFileError(0, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    mesh.positions.resize(count * 3);
    mesh.polygonSizes.assign(count, 3);
    mesh.polygonVertices.resize(count * 3);
    for (std::size_t k = 0; k < count; ++k) {
        const unsigned char* record = data + k * kRecordSize;
        for (std::size_t corner = 0; corner < 3; ++corner) {
            std::array<double, 3>& position = mesh.positions[3 * k + corner];
            for (std::size_t axis = 0; axis < 3; ++axis) {
                // The 12 skipped bytes are the normal. For triangle 2, corner 1, the record begins
                // at byte 184 of the file and the corner's x at 208; its vertex index is 7.
                position[axis] =
                    LoadNumber<float>(record + 12 + 12 * corner + 4 * axis, ByteOrder::Little);
            }
            mesh.polygonVertices[3 * k + corner] = static_cast<int>(3 * k + corner);
        }
    }
    // A binary file has no lines, so the triangles' numbers, counted from 1, go where an ASCII
    // file has line numbers.
    mesh.numbersFaces = true;
    mesh.polygonLines.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        mesh.polygonLines[k] = static_cast<std::uint32_t>(k + 1);
    }
    mesh.objects.push_back({"", 0, count});
    return FinishedMesh(std::move(mesh));
}

// Takes the text line by line, and m_state says what the next line may be. A facet passes through
// InFacet, InLoop and AfterLoop back to InSolid; "endsolid" leads to Outside, where another solid
// may begin. The tokens are views into the text, which must outlive the parser.
class AsciiStlParser {
public:
    explicit AsciiStlParser(std::string_view text) : m_lines(text) {}
    MeshFile Parse();

private:
    enum class State { Outside, InSolid, InFacet, InLoop, AfterLoop };

    void ReadLine(std::string_view line);
    void Expect(const char* keyword, std::size_t tokens);
    void ReadVertex();
    double Number(std::size_t at) const;
    [[noreturn]] void Unexpected(const char* expected) const;

    LineWalker m_lines;
    std::vector<std::string_view> m_tokens;
    MeshFile m_mesh;
    State m_state = State::Outside;
    std::size_t m_line = 0;
    std::size_t m_solidLine = 0;
    // Vertices read so far in the current loop; "outer loop" sets it back to 0.
    int m_loopVertices = 0;
};

void AsciiStlParser::Unexpected(const char* expected) const {
    throw MeshFileError(m_line,
                        std::string("expected ") + expected + ", found " + Quoted(m_tokens[0]));
}

double AsciiStlParser::Number(std::size_t at) const {
    double value;
    if (!ParseNumber(m_tokens[at], value)) {
        throw MeshFileError(m_line, Quoted(m_tokens[at]) + " is not a number");
    }
    return value;
}

// The line is `keyword` and `tokens` tokens in all.
void AsciiStlParser::Expect(const char* keyword, std::size_t tokens) {
    if (m_tokens[0] != keyword) {
        Unexpected((std::string("\"") + keyword + "\"").c_str());
    }
    if (m_tokens.size() != tokens) {
        throw MeshFileError(m_line, std::string("\"") + keyword + "\" takes " +
                                        std::to_string(tokens - 1) + " values, this line has " +
                                        std::to_string(m_tokens.size() - 1));
    }
}

void AsciiStlParser::ReadVertex() {
    if (m_tokens[0] == "endloop") {
        // Tested before Expect, so a loop that is too short is reported as such even if its
        // "endloop" line has extra tokens.
        if (m_loopVertices != 3) {
            throw MeshFileError(m_line, "a facet needs three vertices, this one has " +
                                            std::to_string(m_loopVertices));
        }
        Expect("endloop", 1);
        m_state = State::AfterLoop;
        return;
    }
    Expect("vertex", 4);
    if (m_loopVertices == 3) {
        throw MeshFileError(m_line, "a facet needs three vertices, this one has more");
    }
    if (m_mesh.positions.size() == static_cast<std::size_t>(INT_MAX)) {
        throw MeshFileError(m_line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    // The index is the number of positions before this one is added, so this line must come before
    // the next.
    m_mesh.polygonVertices.push_back(static_cast<int>(m_mesh.positions.size()));
    m_mesh.positions.push_back({Number(1), Number(2), Number(3)});
    ++m_loopVertices;
}

// Needs at least one token in m_tokens; Parse skips blank lines to ensure it.
void AsciiStlParser::ReadLine(std::string_view line) {
    switch (m_state) {
    case State::Outside:
        if (m_tokens[0] != "solid") {
            Unexpected("\"solid\"");
        }
        {
            // The name is the rest of the line, blanks within it included.
            std::string_view name = line.substr(line.find("solid") + 5);
            // For a line without a name the search gives npos; std::min turns that into the whole
            // length, and the name becomes empty.
            name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
            name.remove_suffix(name.size() - (name.find_last_not_of(" \t") + 1));
            // The solid's first polygon is the next one to be added; its count grows with each
            // "endfacet".
            m_mesh.objects.push_back({std::string(name), m_mesh.polygonSizes.size(), 0});
        }
        m_solidLine = m_line;
        m_state = State::InSolid;
        return;
    case State::InSolid:
        // A name after "endsolid" is neither required nor compared with the one that opened the
        // solid.
        if (m_tokens[0] == "endsolid") {
            m_state = State::Outside;
            return;
        }
        if (m_tokens[0] != "facet") {
            Unexpected("\"facet\" or \"endsolid\"");
        }
        if (m_tokens.size() != 5 || m_tokens[1] != "normal") {
            throw MeshFileError(m_line, "a facet line is \"facet normal\" and three numbers");
        }
        for (std::size_t k = 2; k < 5; ++k) {
            Number(k); // the normal: ignored, but a number
        }
        // The facet is placed on its "facet" line. Its size and the solid's count follow at
        // "endfacet"; a facet that breaks off in between ends in an error, so no mesh is returned
        // with the two out of step.
        AddPolygonLine(m_mesh, m_line);
        m_state = State::InFacet;
        return;
    case State::InFacet:
        if (m_tokens[0] != "outer" || m_tokens.size() != 2 || m_tokens[1] != "loop") {
            Unexpected("\"outer loop\"");
        }
        m_loopVertices = 0;
        m_state = State::InLoop;
        return;
    case State::InLoop:
        ReadVertex();
        return;
    case State::AfterLoop:
        Expect("endfacet", 1);
        m_mesh.polygonSizes.push_back(3);
        ++m_mesh.objects.back().polygonCount;
        m_state = State::InSolid;
        return;
    }
}

MeshFile AsciiStlParser::Parse() {
    std::string_view line;
    while (m_lines.Next(line)) {
        SplitTokens(line, m_tokens);
        if (m_tokens.empty()) {
            continue;
        }
        m_line = m_lines.LineNumber();
        ReadLine(line);
    }
    if (m_state != State::Outside) {
        // Reported on the line of the unclosed "solid", not on the last line.
        throw MeshFileError(m_solidLine, "truncated: the file ends inside the solid that begins "
                                         "on this line, before its \"endsolid\"");
    }
    // Solids without facets are dropped. They hold no polygons, so the first-polygon indexes of
    // the others stay right, and namesObjects is set only by a solid that is kept and has a name.
    std::vector<FileObject> solids = std::move(m_mesh.objects);
    for (FileObject& solid : solids) {
        if (solid.polygonCount > 0) {
            m_mesh.namesObjects = m_mesh.namesObjects || !solid.name.empty();
            m_mesh.objects.push_back(std::move(solid));
        }
    }
    return FinishedMesh(std::move(m_mesh));
}

} // namespace

MeshFile ReadStl(std::string_view bytes) {
    std::size_t count = 0;
    if (bytes.size() >= kFirstRecord) {
        count = LoadNumber<std::uint32_t>(
            reinterpret_cast<const unsigned char*>(bytes.data()) + kHeaderSize, ByteOrder::Little);
        // Text cannot pass for a binary file: its count would be made of
        // text bytes, 0x09 or more each, which announces at least 151
        // million triangles, some 7.5 GB.
        if (bytes.size() == kFirstRecord + kRecordSize * static_cast<std::uint64_t>(count)) {
            return ReadBinaryStl(bytes, count);
        }
    }
    // A zero byte rules out text, so a binary file of the wrong length whose header begins with
    // "solid" gets the size message at the end, not a complaint about its text.
    if (BeginsWithSolid(bytes) && bytes.find('\0') == std::string_view::npos) {
        if (auto fault = FindTextFault(bytes)) {
            // The line of the fault is one more than the line feeds before it.
            const std::size_t line = 1 + static_cast<std::size_t>(std::count(
                                             bytes.begin(), bytes.begin() + fault->offset, '\n'));
            throw MeshFileError(line, fault->what + ": an ASCII STL file must be text");
        }
        return AsciiStlParser(bytes).Parse();
    }
    if (bytes.size() < kFirstRecord) {
        throw MeshFileError(0, "not an STL file: too short for a binary one (" +
                                   std::to_string(bytes.size()) +
                                   " bytes, 84 at least), and not text that begins with "
                                   "\"solid\"");
    }
    // At least 84 bytes are present here, so `count` was read from the file.
    throw MeshFileError(0, "a binary STL file of " + std::to_string(count) + " triangles takes " +
                               std::to_string(kFirstRecord + kRecordSize * std::uint64_t{count}) +
                               " bytes, this one has " + std::to_string(bytes.size()));
}

} // namespace tessarin_host
