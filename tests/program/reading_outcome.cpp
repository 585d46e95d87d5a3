/*
 * Runs a reading of a mesh and writes its result, or the MeshFileError it threw, as one text with
 * a fixed order of parts, so equal readings give equal strings. The reading ends before the first
 * part is written, so an error thrown by it is not mixed with half a mesh. Exceptions of other
 * types pass through to the caller.
 */
#include "reading_outcome.h"

#include <cstdint>
#include <cstring>
#include <sstream>

std::string ReadingOutcome(const std::function<tessarin_host::MeshFile()>& read) {
    std::ostringstream out;
    try {
        const tessarin_host::MeshFile mesh = read();
        out << "vertices";
        for (const auto& position : mesh.positions) {
            for (double value : position) {
                std::uint64_t bits;
                // The bits are written in place of the decimal value, so that even 0 and -0, or
                // two different NaNs, show as different.
                std::memcpy(&bits, &value, sizeof bits);
                out << ' ' << std::hex << bits << std::dec;
            }
        }
        out << "\npolygons";
        // Runs on through the corners of all polygons and is not set back between them, since
        // polygonVertices holds them one after another and polygonSizes tells where one ends.
        std::size_t corner = 0;
        for (std::size_t k = 0; k < mesh.polygonSizes.size(); ++k) {
            out << "\n  line " << tessarin_host::PolygonLine(mesh, k) << ':';
            for (int c = 0; c < mesh.polygonSizes[k]; ++c) {
                out << ' ' << mesh.polygonVertices[corner++];
            }
        }
        out << "\ncorners " << mesh.polygonVertices.size() << "\nnames objects "
            << mesh.namesObjects;
        for (const auto& object : mesh.objects) {
            out << "\nobject \"" << object.name << "\" " << object.firstPolygon << ' '
                << object.polygonCount;
        }
        for (const std::string& warning : mesh.warnings) {
            out << "\nwarning " << warning;
        }
    } catch (const tessarin_host::MeshFileError& error) {
        out << "error at line " << error.Line() << ": " << error.what();
        for (const std::string& warning : error.Warnings()) {
            out << "\nwarning " << warning;
        }
    }
    return out.str();
}
