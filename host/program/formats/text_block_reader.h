// A text read in blocks of whole statements, each checked to be text before
// it is given: the line-based readers parse block after block, so neither a
// file nor a pipe is ever held whole, and endless input ends at its first
// fault.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "byte_stream.h"
#include "file_bytes.h"
#include "mesh_file.h"
#include "worker_threads.h"

namespace tessarin_host {

struct TextBlock {
    // Whole lines, each with its end; only the last line of the whole text
    // may lack it.
    std::string_view text;
    // The number of its first line in the file, counted from 1.
    std::size_t firstLine;
    // The threads to read it with.
    WorkerThreads* workers;
};

// False for a line (without its end) after which the text may not be cut,
// since the statement it belongs to goes on in the next line.
using MayCutAfter = bool (*)(std::string_view line);

class TextBlocks {
public:
    // A text in memory, given in views of it, in blocks of the bytes that
    // `options` asks for.
    TextBlocks(std::string_view bytes, const ReadingOptions& options, MayCutAfter mayCutAfter);
    // A file, read block by block into a buffer of a block's bytes, which
    // grows for a longer statement, up to kLongestStatement.
    TextBlocks(FileBytes& file, const ReadingOptions& options, MayCutAfter mayCutAfter);
    // The rest of a text whose first `linesBefore` lines a reader took from
    // the stream itself (a header), or whose start told its format: the
    // bytes in its window first, then the rest of its memory or of its file,
    // which the blocks read on; the stream is theirs from here on. The
    // reader looked at the start itself, so no byte order mark is taken off
    // and no lone carriage return is looked for. Bytes that are not text
    // fail as "<what they are>: <notText>".
    TextBlocks(ByteStream& rest, std::size_t linesBefore, std::string_view notText,
               const ReadingOptions& options, MayCutAfter mayCutAfter);

    // The next block, without a byte order mark at the start of the text;
    // false at its end. Every block is text (UTF-8 without NUL bytes). When
    // the text has a fault, the blocks end with the statement before the one
    // that holds it, and the next call throws MeshFileError for it: bytes
    // that are not text ("...: this is not a text file"), or (for a file) a
    // statement longer than kLongestStatement. A block stays valid until
    // the next call.
    bool Next(TextBlock& block);

    // True when the first line holds a carriage return that does not end it:
    // a text whose lines end with a lone CR, which is one line to a reader.
    bool FirstLineHasLoneCarriageReturn() const { return m_loneCarriageReturn; }

    static constexpr std::size_t kLongestStatement = std::size_t{256} << 20;

private:
    void Fill();
    void GrowBuffer();
    std::size_t CutBefore(std::size_t end) const;
    std::size_t StatementStart(std::size_t offset) const;
    void LookAtFirstLine();

    MayCutAfter m_mayCutAfter;
    // What follows the description of bytes that are not text.
    std::string_view m_notText = "this is not a text file";
    std::size_t m_blockBytes;
    // Large blocks are checked in parts on them, and read on them.
    WorkerThreads m_workers;
    FileBytes* m_file = nullptr;
    ByteBuffer m_buffer;
    // The most that the next read asks for.
    std::size_t m_readAhead = 0;
    // The text not given yet: m_text[m_at, end).
    std::string_view m_text;
    std::size_t m_at = 0;
    bool m_ended = false;
    bool m_started = false;
    std::size_t m_nextLine = 1;
    bool m_loneCarriageReturn = false;
    std::optional<MeshFileError> m_fault;
};

} // namespace tessarin_host
