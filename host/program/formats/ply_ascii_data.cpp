/*
 * Turns data lines into mesh positions and polygons, with the header's element list as the guide.
 * ReadTextMesh drives an AsciiData over the blocks that TextBlocks cuts from the stream: Read
 * walks a block's lines, ReadElement matches a line's tokens against the properties of the current
 * element, and Finish refuses data that ended early and hands over the mesh. The place reached, an
 * element and an instance within it, is kept in the reader from one block to the next, so blocks
 * must arrive in file order.
 */
#include "ply_ascii_data.h"

#include <cmath>

#include "ply_data.h"
#include "text_mesh_reading.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// An element instance fills one line, so a cut between two lines splits none.
bool EveryLineMayEnd(std::string_view) {
    return true;
}

// "ascii" data, one element a line, read block by block.
class AsciiData final : public TextMeshReader {
public:
    AsciiData(const PlyHeader& header, std::optional<std::uint64_t> dataSize)
        : m_header(header), m_data(header, dataSize) {
        SkipElementsWithoutLines();
    }

    void Read(const TextBlock& block) override;
    MeshFile Finish() override;
    std::vector<std::string> Warnings() const override { return m_data.mesh.warnings; }
    bool Done() const override { return m_done; }

private:
    void ReadElement(const PlyElement& element);
    double Value(std::size_t at, PlyScalar type);
    double Float32Value(std::string_view token);
    // Moves on to the next element with lines, if the current one has none.
    void SkipElementsWithoutLines();

    // Held by reference, here and inside m_data, so the header must outlive the reader.
    const PlyHeader& m_header;
    PlyData m_data;
    // The element read, and its instance.
    std::size_t m_element = 0;
    std::uint64_t m_instance = 0;
    bool m_done = false;
    // Views into the text of the current line, refilled for each line; they must not be used once
    // the block is gone.
    std::vector<std::string_view> m_tokens;
};

void AsciiData::SkipElementsWithoutLines() {
    const std::vector<PlyElement>& elements = m_header.elements;
    // An element is passed when it has no more lines to give: it has no properties, or its count
    // is reached, which for a count of 0 is true at once. With 3 vertices, 0 edges and 2 faces,
    // the third vertex line leads straight to the faces.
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
        if (m_element == m_header.elements.size()) {
            m_data.mesh.warnings.push_back("line " + std::to_string(m_data.line) +
                                           ": text after the last element skipped");
            m_done = true;
            return;
        }
        ReadElement(m_header.elements[m_element]);
        ++m_instance;
        SkipElementsWithoutLines();
    }
}

MeshFile AsciiData::Finish() {
    // Complete elements have already been passed, so one that is still current lacks lines;
    // m_instance is how many it got.
    if (m_element < m_header.elements.size()) {
        m_data.Truncated(m_header.elements[m_element], m_instance);
    }
    m_data.mesh.objects.push_back({"", 0, m_data.mesh.polygonSizes.size()});
    return std::move(m_data.mesh);
}

double AsciiData::Value(std::size_t at, PlyScalar type) {
    if (IsInteger(type)) {
        long long value;
        if (!ParseInteger(m_tokens[at], value)) {
            m_data.Fail(Quoted(m_tokens[at]) + " is not an integer");
        }
        auto [low, high] = RangeOf(type);
        if (value < low || value > high) {
            m_data.Fail(std::to_string(value) + " is out of the range of its type, " +
                        std::to_string(low) + " to " + std::to_string(high));
        }
        // PLY integers have at most 32 bits, so the double holds them exactly.
        return static_cast<double>(value);
    }
    if (type == PlyScalar::Float32) {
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
    // Fail does not return, so neither failing case runs on into what follows it.
    switch (ReadFloat32(token, value)) {
    case Float32Token::Number:
        break;
    case Float32Token::OutOfRange:
        m_data.Fail(Quoted(token) + " is out of the range of its type, float (magnitudes up to " +
                    "about 3.4e38)");
    case Float32Token::NotNumber:
        m_data.Fail(Quoted(token) + " is not a number");
    }
    return value;
}

void AsciiData::ReadElement(const PlyElement& element) {
    std::array<double, 3> position{};
    std::size_t at = 0;
    auto missing = [&](const PlyProperty& property) {
        m_data.Fail("the line ends before the property \"" + property.name + "\" of element \"" +
                    element.name + "\"");
    };
    for (const PlyProperty& property : element.properties) {
        if (at == m_tokens.size()) {
            missing(property);
        }
        if (!property.isList) {
            PlyData::TakeValue(property, Value(at++, property.type), position);
            continue;
        }
        const double count = Value(at++, property.countType);
        m_data.CheckListCount(property, count);
        // Compared before any value is taken, so the loop below cannot run past the tokens. In the
        // line "4 0 1 2", 3 tokens are left after the count, and 4 > 3 fails.
        if (count > static_cast<double>(m_tokens.size() - at)) {
            m_data.Fail("the list \"" + property.name + "\" announces " +
                        std::to_string(static_cast<long long>(count)) + " values, the line has " +
                        std::to_string(m_tokens.size() - at));
        }
        if (property.role == PlyRole::Corners) {
            m_data.TakeCorners(count);
        }
        const auto values = static_cast<std::size_t>(count);
        for (std::size_t k = 0; k < values; ++k) {
            // Values of lists other than the corners are parsed and checked against their type as
            // well, then dropped.
            const double value = Value(at++, property.type);
            if (property.role == PlyRole::Corners) {
                m_data.TakeCorner(value);
            }
        }
    }
    if (at < m_tokens.size()) {
        const std::size_t extra = m_tokens.size() - at;
        m_data.Fail(std::to_string(extra) + (extra == 1 ? " value" : " values") +
                    " more than element \"" + element.name + "\" declares");
    }
    if (element.isFaces) {
        AddPolygonLine(m_data.mesh, m_data.line);
    } else if (element.name == "vertex") {
        m_data.mesh.positions.push_back(position);
    }
}

} // namespace

MeshFile ReadPlyAsciiData(const PlyHeader& header, ByteStream& rest,
                          std::optional<std::uint64_t> dataSize, const ReadingOptions& options) {
    AsciiData reader(header, dataSize);
    TextBlocks blocks(rest, header.lines, "an ascii PLY file must be text", options,
                      EveryLineMayEnd);
    return ReadTextMesh(blocks, reader);
}

} // namespace tessarin_host
