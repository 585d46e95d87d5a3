/*
 * Feeds one block at a time to a format's reader, then turns whatever stops it into a single error
 * type that carries the reader's warnings.
 */
#include "text_mesh_reading.h"

#include <new>

namespace tessarin_host {

MeshFile ReadTextMesh(TextBlocks& blocks, TextMeshReader& reader) {
    try {
        TextBlock block;
        // Done is asked first: Next may read more of the file, or throw for a fault past what the
        // reader needs.
        while (!reader.Done() && blocks.Next(block)) {
            reader.Read(block);
        }
        return reader.Finish();
    } catch (const MeshFileError& error) {
        std::string what = error.what();
        if (blocks.FirstLineHasLoneCarriageReturn()) {
            what += " (the file's lines end with a lone carriage return, \\r, which does not end "
                    "a line here: only \\n and \\r\\n do)";
        }
        throw MeshFileError(error.Line(), what, reader.Warnings());
    } catch (const std::bad_alloc&) {
        throw OutOfMemory([&] { return reader.Warnings(); });
    }
}

} // namespace tessarin_host
