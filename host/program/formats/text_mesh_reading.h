// Reading a mesh from a line-based text format, block by block.
#pragma once

#include <string>
#include <vector>

#include "mesh_file.h"
#include "text_block_reader.h"

namespace tessarin_host {

// What one line-based format reads.
class TextMeshReader {
public:
    virtual ~TextMeshReader() = default;
    // Reads the next block of the text. Throws MeshFileError for the first
    // fault in it.
    virtual void Read(const TextBlock& block) = 0;
    // After the last block: the mesh. Throws MeshFileError for a fault of
    // the file as a whole (no face, say).
    virtual MeshFile Finish() = 0;
    // The warnings given so far, for an error that ends the reading.
    virtual std::vector<std::string> Warnings() const = 0;
    // True once the reader needs no more of the text: the blocks after are
    // not read.
    virtual bool Done() const { return false; }
};

// Reads the blocks, in order, with the reader, until they end or it is
// done: its mesh. Throws the first fault (MeshFileError) with the warnings
// given before it; for a text whose first line holds a lone carriage
// return, the message says that such line ends are not read. Running out of
// memory is a MeshFileError too, as OutOfMemory makes it.
MeshFile ReadTextMesh(TextBlocks& blocks, TextMeshReader& reader);

} // namespace tessarin_host
