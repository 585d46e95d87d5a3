/*
 * Tells a binary STL file from an ASCII one by looking at the stream's first bytes without taking
 * them, then hands the untouched stream to one of two readers. The binary one copies fixed-size
 * records straight into the mesh; the ASCII one is a state machine that is fed blocks of lines and
 * keeps its state between them. Both give every corner a new vertex and end in the same check that
 * there is a triangle at all.
 */
#include "stl_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "byte_order.h"
#include "text_block_reader.h"
#include "text_mesh_reading.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

constexpr std::size_t kHeaderSize = 80;
constexpr std::size_t kRecordSize = 50; // a normal, three corners, two attribute bytes
constexpr std::size_t kFirstRecord = kHeaderSize + 4;

// What is looked at to tell ASCII from binary where the size does not tell:
// binary data holds NUL bytes (a zero coordinate, the attribute bytes) in
// its first few triangles, text none.
constexpr std::size_t kLookAhead = std::size_t{64} << 10;

// The token is the keyword, in any case: some programs write "SOLID",
// "FACET NORMAL" and so on.
bool IsKeyword(std::string_view token, std::string_view keyword) {
    // The sizes are compared first, so std::equal cannot run past the keyword. Only the token is
    // lowered, so `keyword` must be given in lower case.
    return token.size() == keyword.size() &&
           std::equal(token.begin(), token.end(), keyword.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
           });
}

// The bytes begin with the keyword "solid", after blanks if any.
bool BeginsWithSolid(std::string_view bytes) {
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // Near the end of the bytes substr gives fewer than five characters, which IsKeyword turns
    // down by their size.
    if (first == std::string_view::npos || !IsKeyword(bytes.substr(first, 5), "solid")) {
        return false;
    }
    // A blank or the end must follow, so "solidity" does not count as the keyword.
    return first + 5 == bytes.size() ||
           std::string_view(" \t\r\n").find(bytes[first + 5]) != std::string_view::npos;
}

MeshFile FinishedMesh(MeshFile mesh) {
    if (mesh.polygonSizes.empty()) {
        throw MeshFileError(0, "the file has no triangle, so there is nothing to examine");
    }
    return mesh;
}

// The product is made in 64 bits, since a 32-bit count can pass 4 GB: 100000000 triangles take
// 5000000084 bytes.
std::string BinarySizeOf(std::uint32_t count) {
    return "a binary STL file of " + std::to_string(count) + " triangles takes " +
           std::to_string(kFirstRecord + kRecordSize * std::uint64_t{count}) + " bytes";
}

// The triangles of a binary file, whose first record the stream holds in its
// window; then, where the size was not known, a byte more to see that the
// file ends there.
MeshFile ReadBinaryStl(ByteStream& bytes, std::uint32_t count) {
    // Vertex indices are ints and each triangle adds three, so 715827882 triangles are the most
    // that pass. The check comes before anything is reserved.
    if (std::uint64_t{count} * 3 > static_cast<std::uint64_t>(INT_MAX)) {
        throw MeshFileError(0, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    const std::optional<std::uint64_t> size = bytes.Size();
    bytes.Take(kFirstRecord);
    MeshFile mesh;
    // With a known size, ReadStl has already matched the count to it, so the count may set the
    // reservations. Without one the count is only a promise, and the vectors grow with the records
    // that really arrive.
    if (size) {
        mesh.positions.reserve(std::size_t{count} * 3);
        mesh.polygonVertices.reserve(std::size_t{count} * 3);
        mesh.polygonSizes.reserve(count);
        mesh.polygonLines.reserve(count);
    }
    for (std::size_t k = 0; k < count;) {
        // One whole record is enough to go on; the loop then uses as many as the window holds.
        if (!bytes.Fill(kRecordSize)) {
            throw MeshFileError(0, BinarySizeOf(count) + ", this one has " +
                                       std::to_string(bytes.Taken() + bytes.Held()));
        }
        // Whole records only, and none past the count: 1024 bytes held give 20 records, and the 24
        // bytes left over wait for the next Fill.
        const std::size_t records = std::min<std::size_t>(count - k, bytes.Held() / kRecordSize);
        const unsigned char* record = bytes.At();
        for (std::size_t n = 0; n < records; ++n, ++k, record += kRecordSize) {
            for (std::size_t corner = 0; corner < 3; ++corner) {
                std::array<double, 3> position;
                for (std::size_t axis = 0; axis < 3; ++axis) {
                    position[axis] =
                        LoadNumber<float>(record + 12 + 12 * corner + 4 * axis, ByteOrder::Little);
                }
                // The index is the size before the position is added, so the first triangle gets
                // 0, 1, 2 and the second 3, 4, 5.
                mesh.polygonVertices.push_back(static_cast<int>(mesh.positions.size()));
                mesh.positions.push_back(position);
            }
            mesh.polygonSizes.push_back(3);
            // Face numbers count from 1, while k counts from 0.
            mesh.polygonLines.push_back(static_cast<std::uint32_t>(k + 1));
        }
        // Taken only after the records are read, because `record` points into the stream's window.
        bytes.Take(records * kRecordSize);
    }
    // A known size needs no such look: it was compared with the count before the reading began.
    if (!size && bytes.Fill(1)) {
        throw MeshFileError(0, BinarySizeOf(count) + ", this one has more");
    }
    mesh.numbersFaces = true;
    mesh.objects.push_back({"", 0, count});
    return FinishedMesh(std::move(mesh));
}

// Given to TextBlocks for STL text: a block may end after any line, even inside a facet, since
// AsciiStlReader carries its state over to the next block.
bool EveryLineMayEnd(std::string_view) {
    return true;
}

// ASCII text, read block by block.
class AsciiStlReader final : public TextMeshReader {
public:
    void Read(const TextBlock& block) override;
    MeshFile Finish() override;
    std::vector<std::string> Warnings() const override { return {}; }

private:
    // What the next line may be. A facet goes from InSolid through InFacet, InLoop and AfterLoop
    // back to InSolid; "endsolid" leads from InSolid to Outside, where another "solid" may follow.
    enum class State { Outside, InSolid, InFacet, InLoop, AfterLoop };

    void ReadLine(std::string_view line);
    void Expect(const char* keyword, std::size_t tokens);
    void ReadVertex();
    double Number(std::size_t at) const;
    [[noreturn]] void Unexpected(const char* expected) const;

    // The tokens of the current line, as views into its block's text; filled anew for each line
    // and not to be kept longer.
    std::vector<std::string_view> m_tokens;
    MeshFile m_mesh;
    State m_state = State::Outside;
    std::size_t m_line = 0;
    // The line of the latest "solid", which Finish names when the file ends inside it.
    std::size_t m_solidLine = 0;
    int m_loopVertices = 0;
};

void AsciiStlReader::Unexpected(const char* expected) const {
    // Needs at least one token, which holds because Read skips blank lines.
    throw MeshFileError(m_line,
                        std::string("expected ") + expected + ", found " + Quoted(m_tokens[0]));
}

// A float32, as the binary form holds each number, so that the two forms
// of one mesh give the same positions.
double AsciiStlReader::Number(std::size_t at) const {
    float value = 0;
    switch (ReadFloat32(m_tokens[at], value)) {
    case Float32Token::Number:
        break;
    case Float32Token::OutOfRange:
        throw MeshFileError(m_line, Quoted(m_tokens[at]) +
                                        " is out of the range of a float32 (magnitudes up to "
                                        "about 3.4e38)");
    case Float32Token::NotNumber:
        throw MeshFileError(m_line, Quoted(m_tokens[at]) + " is not a number");
    }
    // Widened only after the rounding to float32: "0.1" gives about 0.10000000149, not the double
    // nearest to 0.1.
    return value;
}

// The line is `keyword` and `tokens` tokens in all.
void AsciiStlReader::Expect(const char* keyword, std::size_t tokens) {
    if (!IsKeyword(m_tokens[0], keyword)) {
        Unexpected((std::string("\"") + keyword + "\"").c_str());
    }
    // `tokens` counts the keyword too, so 4 for "vertex" means three values, and the message takes
    // one off both numbers.
    if (m_tokens.size() != tokens) {
        throw MeshFileError(m_line, std::string("\"") + keyword + "\" takes " +
                                        std::to_string(tokens - 1) + " values, this line has " +
                                        std::to_string(m_tokens.size() - 1));
    }
}

void AsciiStlReader::ReadVertex() {
    // Inside a loop a line is either "endloop" or a vertex, so this is asked before Expect insists
    // on "vertex".
    if (IsKeyword(m_tokens[0], "endloop")) {
        if (m_loopVertices != 3) {
            throw MeshFileError(m_line, "a facet needs three vertices, this one has " +
                                            std::to_string(m_loopVertices));
        }
        Expect("endloop", 1);
        m_state = State::AfterLoop;
        return;
    }
    Expect("vertex", 4);
    // A fourth vertex fails here, before it is stored, and not at the "endloop" after it.
    if (m_loopVertices == 3) {
        throw MeshFileError(m_line, "a facet needs three vertices, this one has more");
    }
    if (m_mesh.positions.size() == static_cast<std::size_t>(INT_MAX)) {
        throw MeshFileError(m_line, "more than " + std::to_string(INT_MAX) + " vertices");
    }
    m_mesh.polygonVertices.push_back(static_cast<int>(m_mesh.positions.size()));
    m_mesh.positions.push_back({Number(1), Number(2), Number(3)});
    ++m_loopVertices;
}

void AsciiStlReader::ReadLine(std::string_view line) {
    switch (m_state) {
    case State::Outside:
        if (!IsKeyword(m_tokens[0], "solid")) {
            Unexpected("\"solid\"");
        }
        {
            // The name is the rest of the line, blanks within it included.
            std::string_view name =
                line.substr(static_cast<std::size_t>(m_tokens[0].data() - line.data()) + 5);
            // For a line without a name find_first_not_of gives npos, which min cuts to the size;
            // below, npos + 1 is 0, so nothing is removed from the empty view. "solid  my part "
            // gives "my part".
            name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
            name.remove_suffix(name.size() - (name.find_last_not_of(" \t") + 1));
            // The object starts at the next polygon with a count of 0, which grows at each
            // "endfacet".
            m_mesh.objects.push_back({KeptName(name), m_mesh.polygonSizes.size(), 0});
        }
        m_solidLine = m_line;
        m_state = State::InSolid;
        return;
    case State::InSolid:
        // Only the first token is looked at, so a name after "endsolid" is neither needed nor
        // compared with that of the "solid" line.
        if (IsKeyword(m_tokens[0], "endsolid")) {
            // An empty solid makes no object.
            if (m_mesh.objects.back().polygonCount == 0) {
                m_mesh.objects.pop_back();
            }
            m_state = State::Outside;
            return;
        }
        if (!IsKeyword(m_tokens[0], "facet")) {
            Unexpected("\"facet\" or \"endsolid\"");
        }
        if (m_tokens.size() != 5 || !IsKeyword(m_tokens[1], "normal")) {
            throw MeshFileError(m_line, "a facet line is \"facet normal\" and three numbers");
        }
        for (std::size_t k = 2; k < 5; ++k) {
            Number(k); // the normal: ignored, but a number
        }
        // Recorded now, because m_line has moved on by "endfacet", where the polygon's size is
        // added.
        AddPolygonLine(m_mesh, m_line);
        m_state = State::InFacet;
        return;
    case State::InFacet:
        if (!IsKeyword(m_tokens[0], "outer") || m_tokens.size() != 2 ||
            !IsKeyword(m_tokens[1], "loop")) {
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
        // The facet counts only once it is complete; ReadVertex let the loop end with exactly
        // three vertices.
        m_mesh.polygonSizes.push_back(3);
        ++m_mesh.objects.back().polygonCount;
        m_state = State::InSolid;
        return;
    }
}

void AsciiStlReader::Read(const TextBlock& block) {
    LineWalker lines(block.text);
    std::string_view line;
    while (lines.Next(line)) {
        SplitTokens(line, m_tokens);
        if (m_tokens.empty()) {
            continue;
        }
        m_line = block.firstLine + lines.LineNumber() - 1;
        ReadLine(line);
    }
}

MeshFile AsciiStlReader::Finish() {
    // An empty file passes this test, as the state never left Outside, and fails in FinishedMesh
    // instead.
    if (m_state != State::Outside) {
        throw MeshFileError(m_solidLine, "truncated: the file ends inside the solid that begins "
                                         "on this line, before its \"endsolid\"");
    }
    for (const FileObject& solid : m_mesh.objects) {
        m_mesh.namesObjects = m_mesh.namesObjects || !solid.name.empty();
    }
    return FinishedMesh(std::move(m_mesh));
}

} // namespace

MeshFile ReadStl(ByteStream& bytes, const ReadingOptions& options) {
    // The result is not needed: a shorter file just leaves a shorter window, and the tests below
    // go by what is there.
    bytes.Fill(kLookAhead);
    // Cut to the look-ahead, as the window may hold more; the choice of form then rests on the
    // same bytes whatever the stream's pieces are.
    const std::string_view start = bytes.Window().substr(0, kLookAhead);
    const std::uint32_t count =
        start.size() >= kFirstRecord
            ? LoadNumber<std::uint32_t>(bytes.At() + kHeaderSize, ByteOrder::Little)
            : 0;
    // Decides alone between the forms when the size is unknown, but otherwise only after the size
    // has failed to match the count.
    const bool holdsNul = start.find('\0') != std::string_view::npos;
    const auto readAscii = [&] {
        AsciiStlReader reader;
        TextBlocks blocks(bytes, 0, "an ASCII STL file must be text", options, EveryLineMayEnd);
        return ReadTextMesh(blocks, reader);
    };
    try {
        const std::optional<std::uint64_t> size = bytes.Size();
        if (!size) {
            // A pipe or a device, longer than the look-ahead.
            if (BeginsWithSolid(start) && !holdsNul) {
                return readAscii();
            }
            if (!holdsNul) {
                throw MeshFileError(0, "not an STL file: it does not begin with \"solid\", as an "
                                       "ASCII one does, and its first " +
                                           std::to_string(kLookAhead >> 10) +
                                           " KB hold no NUL byte, as a binary one's do");
            }
            return ReadBinaryStl(bytes, count);
        }
        // Text cannot pass for a binary file: its count would be made of text
        // bytes, 0x09 or more each, which announces at least 151 million
        // triangles, some 7.5 GB.
        if (*size >= kFirstRecord && *size == kFirstRecord + kRecordSize * std::uint64_t{count}) {
            // Reached even when the header begins with "solid": a count of 12 in a file of 84 + 50
            // * 12 = 684 bytes settles it.
            return ReadBinaryStl(bytes, count);
        }
        if (BeginsWithSolid(start) && !holdsNul) {
            return readAscii();
        }
        if (*size < kFirstRecord) {
            throw MeshFileError(0, "not an STL file: too short for a binary one (" +
                                       std::to_string(*size) +
                                       " bytes, 84 at least), and not text that begins with "
                                       "\"solid\"");
        }
        // Long enough for a header and count but neither form fits, so the error gives both sizes:
        // a count of 12 in 700 bytes reports 684 against 700.
        throw MeshFileError(0, BinarySizeOf(count) + ", this one has " + std::to_string(*size));
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

MeshFile ReadStl(std::string_view bytes, const ReadingOptions& options) {
    ByteStream stream(bytes, options.blockBytes);
    return ReadStl(stream, options);
}

} // namespace tessarin_host
