#include "ply_data.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace tessarin_host {

namespace {

// A number for a message: a whole number as one, any other as printf's %g.
std::string NumberText(double value) {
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

} // namespace

// Sizes the mesh for the data, when its size is known: every value takes at
// least a byte of binary data, or two bytes of text ("0 "), so reserving no
// more than the data can hold bounds memory by its size, whatever the counts
// say.
PlyData::PlyData(const PlyHeader& header, std::optional<std::uint64_t> dataSize)
    : m_header(header) {
    if (!dataSize) {
        return;
    }
    for (const PlyElement& declared : m_header.elements) {
        std::uint64_t least = 0;
        for (const PlyProperty& property : declared.properties) {
            least += m_header.encoding == PlyEncoding::Ascii
                         ? 2
                         : SizeOf(property.isList ? property.countType : property.type);
        }
        const auto most =
            static_cast<std::size_t>(least == 0 ? 0 : std::min(declared.count, *dataSize / least));
        if (declared.isFaces) {
            mesh.polygonSizes.reserve(most);
        } else if (declared.name == "vertex") {
            mesh.positions.reserve(most);
        }
    }
}

void PlyData::RefuseListCount(const PlyProperty& list, double count) const {
    Fail("the list \"" + list.name + "\" cannot have " + NumberText(count) + " values");
}

void PlyData::Fail(const std::string& what) const {
    if (element) {
        throw MeshFileError(0, element->name + " " + std::to_string(instance + 1) + ": " + what);
    }
    throw MeshFileError(line, what);
}

void PlyData::Truncated(const PlyElement& truncated, std::uint64_t read) const {
    throw MeshFileError(truncated.line, "truncated: this line announces " +
                                            Instances(truncated.count, truncated.name) +
                                            ", the data ends after " + std::to_string(read));
}

void PlyData::TakeCorners(double count) {
    if (count < 1) {
        Fail("a face needs at least one corner, this one has 0");
    }
    if (count > INT_MAX) {
        Fail("a face of more than " + std::to_string(INT_MAX) + " corners");
    }
    mesh.polygonSizes.push_back(static_cast<int>(count));
}

void PlyData::RefuseCorner(double index) const {
    const std::size_t vertices = m_header.vertexCount;
    if (!(index >= 0 && index < static_cast<double>(vertices))) {
        Fail("vertex index " + NumberText(index) + " is out of range: the file has " +
             std::to_string(vertices) + (vertices == 1 ? " vertex" : " vertices") +
             ", counted from 0");
    }
    Fail("vertex index " + NumberText(index) + " is not a whole number");
}

} // namespace tessarin_host
