/*
 * Feeds the blocks to the reader in order and returns what its Finish gives. A parse error or a
 * lack of memory leaves as a MeshFileError that carries the reader's warnings so far.
 */
#include "text_mesh_reading.h"

#include <new>

namespace tessarin_host {

MeshFile ReadTextMesh(TextBlocks& blocks, TextMeshReader& reader) {
    try {
        TextBlock block;
        while (blocks.Next(block)) {
            reader.Read(block);
        }
        return reader.Finish();
    } catch (const MeshFileError& error) {
        std::string what = error.what();
        if (blocks.FirstLineHasLoneCarriageReturn()) {
            what += " (the file's lines end with a lone carriage return, \\r, which does not end "
                    "a line here: only \\n and \\r\\n do)";
        }
        // Thrown anew to add the warnings and any hint, with the line number kept.
        throw MeshFileError(error.Line(), what, reader.Warnings());
    } catch (const std::bad_alloc&) {
        // Running out of memory is tied to no line, hence the 0.
        throw MeshFileError(
            0, sizeof(void*) < 8 ? "too large to read in a 32-bit process" : "out of memory",
            reader.Warnings());
    }
}

} // namespace tessarin_host
