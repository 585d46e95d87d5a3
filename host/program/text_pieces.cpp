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

constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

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
    return 2 * ReadingThreads(options) * kPieceBytes;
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

void RunInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& task) {
    std::vector<std::exception_ptr> failures(count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k; (k = next++) < count;) {
            try {
                task(k);
            } catch (...) {
                failures[k] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t helperCount = std::min<std::size_t>(threads, count) - (count > 0 ? 1 : 0);
    try {
        helpers.reserve(helperCount);
        for (std::size_t k = 0; k < helperCount; ++k) {
            helpers.emplace_back(work);
        }
    } catch (const std::exception&) {
        // Short of threads (a 32-bit process short of address space, say):
        // those that started, and this one, do the work.
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

void LowerTo(std::atomic<std::size_t>& value, std::size_t k) {
    for (std::size_t held = value; k < held && !value.compare_exchange_weak(held, k);) {
    }
}

void PlacedPolygons::PutIn() {
    for (const FarLine& far : m_farLines) {
        while (m_mesh->polygonLineWraps.size() < far.line >> 32) {
            m_mesh->polygonLineWraps.push_back(far.polygon);
        }
    }
}

void MakeRoom(MeshFile& mesh, std::size_t vertices, std::size_t polygons, std::size_t corners) {
    mesh.positions.resize(vertices);
    mesh.polygonSizes.resize(polygons);
    mesh.polygonLines.resize(polygons);
    mesh.polygonVertices.resize(corners);
}

} // namespace tessarin_host
