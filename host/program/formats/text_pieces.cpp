#include "text_pieces.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "text_scan.h"

namespace tessarin_host {

namespace {

// At most this many, since the block, and so the buffer a file is read into,
// grows with the threads: two pieces each.
constexpr unsigned kMostThreads = 16;

// Small pieces share the work out evenly; many of them to a block keep the
// steps between blocks, which one thread takes, few. On 15 threads (28 MB of
// OBJ, a busy machine) 256 KB pieces in blocks of eight for each thread took
// 40 ms, blocks of two 73 ms.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
constexpr std::size_t kPiecesPerThread = 8;

// Lowers `value` to `k` if it is larger: the first piece that failed, say,
// as pieces fail at once.
void LowerTo(std::atomic<std::size_t>& value, std::size_t k) {
    for (std::size_t held = value; k < held && !value.compare_exchange_weak(held, k);) {
    }
}

} // namespace

unsigned ReadingThreads(const ReadingOptions& options) {
    if (options.threads != 0) {
        return options.threads;
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

std::size_t BlockBytes(const ReadingOptions& options) {
    if (options.blockBytes != 0) {
        return options.blockBytes;
    }
    return kPiecesPerThread * ReadingThreads(options) * kPieceBytes;
}

std::vector<std::string_view> SplitIntoPieces(std::string_view block, MayCutAfter mayCutAfter,
                                              const ReadingOptions& options) {
    // On one thread the first piece, which needs no count of the pieces
    // before it, may as well be the whole block.
    const std::size_t pieceBytes = options.pieceBytes != 0       ? options.pieceBytes
                                   : ReadingThreads(options) > 1 ? kPieceBytes
                                                                 : block.size();
    if (block.size() < 2 * pieceBytes) {
        return {block};
    }
    const std::size_t step = block.size() / (block.size() / pieceBytes);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (block.size() - start > step) {
        // The first cut a step on: just after a line end whose line may end
        // the piece.
        std::size_t cut = 0;
        for (std::size_t lineEnd = block.find('\n', start + step);
             lineEnd != std::string_view::npos; lineEnd = block.find('\n', lineEnd + 1)) {
            if (mayCutAfter(LineEndingAt(block, lineEnd))) {
                cut = lineEnd + 1;
                break;
            }
        }
        if (cut == 0 || cut == block.size()) {
            break;
        }
        pieces.push_back(block.substr(start, cut - start));
        start = cut;
    }
    pieces.push_back(block.substr(start));
    return pieces;
}

void PlacedPolygons::PutIn() {
    for (const FarLine& far : m_farLines) {
        while (m_mesh->polygonLineWraps.size() < far.line >> 32) {
            m_mesh->polygonLineWraps.push_back(far.polygon);
        }
    }
}

void ReadPiecesAtOnce(MeshFile& mesh, WorkerThreads& workers,
                      const std::vector<PieceCounts>& starts,
                      const std::function<bool(std::size_t, PlacedPolygons&)>& read,
                      const std::function<bool(std::size_t)>& take) {
    const std::size_t pieces = starts.size() - 1;
    const PieceCounts& end = starts.back();
    mesh.positions.resize(end.vertices);
    mesh.polygonSizes.resize(end.polygons);
    mesh.polygonLines.resize(end.polygons);
    mesh.polygonVertices.resize(end.corners);
    std::vector<PlacedPolygons> outputs;
    outputs.reserve(pieces);
    for (std::size_t k = 0; k < pieces; ++k) {
        outputs.emplace_back(mesh, starts[k].vertices, starts[k].polygons, starts[k].corners,
                             starts[k + 1].corners);
    }
    std::atomic<std::size_t> lastNeeded{pieces};
    workers.Run(pieces, [&](std::size_t k) {
        if (k > lastNeeded) {
            return;
        }
        if (!read(k, outputs[k])) {
            LowerTo(lastNeeded, k);
        }
    });
    for (std::size_t k = 0; k < pieces; ++k) {
        outputs[k].PutIn();
        if (!take(k)) {
            return;
        }
    }
}

} // namespace tessarin_host
