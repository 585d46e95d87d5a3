// Reading one block of text in pieces, on several threads at once: the
// pieces are whole statements, read in any order, and their results are
// then taken in file order.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "mesh_file.h"
#include "text_blocks.h"

namespace tessarin_host {

// Cuts a block into pieces of whole statements: one piece when the block is
// smaller than two pieces (see ReadingOptions::pieceBytes), else about one
// for each piece's bytes. Pieces are never empty.
std::vector<std::string_view> SplitIntoPieces(std::string_view block, MayCutAfter mayCutAfter,
                                              const ReadingOptions& options);

// The threads that options.threads asks for.
unsigned ReadingThreads(const ReadingOptions& options);

// The bytes of a block that options.blockBytes asks for: on one thread a
// block small enough to stay in the processor's cache between reading it,
// checking it and parsing it.
std::size_t BlockBytes(const ReadingOptions& options);

// Runs task(k) for each k below `count`, on up to `threads` threads, the
// calling one among them, and returns when all are done. A task that
// throws stops none of the others; the exception of the first such k is
// thrown again here.
void RunInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& task);

} // namespace tessarin_host
