/*
 * Splits the reading of a PLY file in two: the header decides the encoding, then the matching data
 * reader takes the same stream, which stands at the first data byte.
 */
#include "ply_reader.h"

#include <algorithm>

#include "ply_ascii_data.h"
#include "ply_binary_data.h"
#include "ply_header.h"

namespace tessarin_host {

MeshFile ReadPly(ByteStream& bytes, const ReadingOptions& options) {
    try {
        const PlyHeader header = ReadPlyHeader(bytes);
        std::optional<std::uint64_t> dataSize = bytes.Size();
        if (dataSize) {
            // The bytes left after the header, 800 for a 1000-byte file with a 200-byte header;
            // the min keeps the unsigned subtraction from wrapping.
            dataSize = *dataSize - std::min(*dataSize, bytes.Taken());
        }
        if (header.encoding == PlyEncoding::Ascii) {
            return ReadPlyAsciiData(header, bytes, dataSize, options);
        }
        return ReadPlyBinaryData(header, bytes, dataSize);
    } catch (const std::bad_alloc&) {
        // Before any data: no warnings yet.
        throw OutOfMemory();
    }
}

MeshFile ReadPly(std::string_view bytes, const ReadingOptions& options) {
    ByteStream stream(bytes, options.blockBytes);
    return ReadPly(stream, options);
}

} // namespace tessarin_host
