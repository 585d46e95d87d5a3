// The mesh that a PLY file's data makes, as its "ascii" and binary readers
// build it.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "mesh_file.h"
#include "ply_header.h"

namespace tessarin_host {

// The mesh that the data makes, and what its readers share: where reading
// is, for messages, and the taking of values and corners.
class PlyData {
public:
    // With the number of the data's bytes, where it is known.
    PlyData(const PlyHeader& header, std::optional<std::uint64_t> dataSize);

    // Reading values is the most frequent step; failures are apart.
    static void TakeValue(const PlyProperty& property, double value,
                          std::array<double, 3>& position) {
        switch (property.role) {
        case PlyRole::X:
            position[0] = value;
            break;
        case PlyRole::Y:
            position[1] = value;
            break;
        case PlyRole::Z:
            position[2] = value;
            break;
        default:
            break;
        }
    }
    void TakeCorners(double count);
    void TakeCorner(double index) {
        if (!(index >= 0 && index < static_cast<double>(m_header.vertexCount)) ||
            index != std::floor(index)) {
            RefuseCorner(index);
        }
        mesh.polygonVertices.push_back(static_cast<int>(index));
    }
    // Refuses a list's count that is negative or not a whole number.
    void CheckListCount(const PlyProperty& list, double count) const {
        if (count < 0 || count != std::floor(count)) {
            RefuseListCount(list, count);
        }
    }
    [[noreturn]] void Fail(const std::string& what) const;
    [[noreturn]] void Truncated(const PlyElement& element, std::uint64_t read) const;

    MeshFile mesh;
    // Where reading is: the line, in "ascii" data; the element and its
    // instance, in binary data.
    std::size_t line = 0;
    const PlyElement* element = nullptr;
    std::uint64_t instance = 0;

private:
    [[noreturn]] void RefuseCorner(double index) const;
    [[noreturn]] void RefuseListCount(const PlyProperty& list, double count) const;

    const PlyHeader& m_header;
};

} // namespace tessarin_host
