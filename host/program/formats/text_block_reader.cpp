#include "text_block_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text_encoding.h"
#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A file's buffer holds at least this much, so that the byte order mark is
// seen whole.
constexpr std::size_t kSmallestBuffer = 64;

constexpr std::size_t kFirstRead = std::size_t{64} << 10;

// Blocks at least this large are checked in parts on several threads.
constexpr std::size_t kCheckPartBytes = std::size_t{1} << 20;

std::size_t CountLineEnds(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// CheckText, in parts cut after line ends (which no UTF-8 sequence holds)
// and checked at once; the first fault in file order, and the line ends
// before it.
TextCheck CheckTextInParts(std::string_view text, WorkerThreads& workers) {
    if (text.size() < 2 * kCheckPartBytes) {
        return CheckText(text);
    }
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t lineEnd = text.find('\n', start + kCheckPartBytes);
        const std::size_t end = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
        parts.push_back(text.substr(start, end - start));
        start = end;
    }
    std::vector<TextCheck> checks(parts.size());
    workers.Run(parts.size(), [&](std::size_t k) { checks[k] = CheckText(parts[k]); });
    TextCheck whole{std::nullopt, 0};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        whole.lineEnds += checks[k].lineEnds;
        if (checks[k].fault) {
            whole.fault = checks[k].fault;
            whole.fault->offset += static_cast<std::size_t>(parts[k].data() - text.data());
            break;
        }
    }
    return whole;
}

} // namespace

TextBlocks::TextBlocks(std::string_view bytes, const ReadingOptions& options,
                       MayCutAfter mayCutAfter)
    : m_mayCutAfter(mayCutAfter), m_blockBytes(std::max<std::size_t>(BlockBytes(options), 1)),
      m_workers(ReadingThreads(options)), m_text(bytes), m_ended(true) {}

TextBlocks::TextBlocks(FileBytes& file, const ReadingOptions& options, MayCutAfter mayCutAfter)
    : m_mayCutAfter(mayCutAfter), m_blockBytes(std::max<std::size_t>(BlockBytes(options), 1)),
      m_workers(ReadingThreads(options)), m_file(&file) {
    m_buffer = ByteBuffer(std::max(m_blockBytes, kSmallestBuffer));
    m_readAhead = std::min(m_buffer.Size(), kFirstRead);
}

TextBlocks::TextBlocks(ByteStream& rest, std::size_t linesBefore, std::string_view notText,
                       const ReadingOptions& options, MayCutAfter mayCutAfter)
    : m_mayCutAfter(mayCutAfter), m_notText(notText),
      m_blockBytes(std::max<std::size_t>(BlockBytes(options), 1)),
      m_workers(ReadingThreads(options)), m_started(true), m_nextLine(linesBefore + 1) {
    if (std::optional<std::string_view> memory = rest.RestInMemory()) {
        m_text = *memory;
        m_ended = true;
        return;
    }
    const std::string_view held = rest.Window();
    m_file = rest.File();
    m_buffer = ByteBuffer(std::max({m_blockBytes, kSmallestBuffer, held.size()}));
    std::memcpy(m_buffer.Data(), held.data(), held.size());
    m_text = std::string_view(m_buffer.Data(), held.size());
    m_ended = rest.Ended();
    m_readAhead = std::min(m_buffer.Size(), kFirstRead);
}

// Moves the text not given yet to the front of the buffer and reads behind
// it until the buffer is full or the file ends.
void TextBlocks::Fill() {
    const std::size_t kept = m_text.size() - m_at;
    if (kept > 0) {
        std::memmove(m_buffer.Data(), m_text.data() + m_at, kept);
    }
    // The first reads are short, so that a small file or a fault at the
    // start is seen without waiting for a whole block.
    const std::size_t room = std::min(m_buffer.Size() - kept, m_readAhead);
    m_readAhead = std::min(8 * m_readAhead, m_buffer.Size());
    const std::size_t got = m_file->Read(m_buffer.Data() + kept, room);
    m_ended = got < room;
    m_text = std::string_view(m_buffer.Data(), kept + got);
    m_at = 0;
}

// Twice the room, for a statement longer than the buffer, up to
// kLongestStatement.
void TextBlocks::GrowBuffer() {
    ByteBuffer grown(std::max(std::min(2 * m_buffer.Size(), kLongestStatement), m_buffer.Size()));
    const std::size_t kept = m_text.size() - m_at;
    if (kept > 0) {
        std::memcpy(grown.Data(), m_text.data() + m_at, kept);
    }
    m_buffer = std::move(grown);
    m_readAhead = m_buffer.Size();
    m_text = std::string_view(m_buffer.Data(), kept);
    m_at = 0;
}

// The last place after m_at and no later than `end` where a block may end:
// just after a line end, when the statement does not go on. 0 for none.
std::size_t TextBlocks::CutBefore(std::size_t end) const {
    if (end <= m_at) {
        return 0;
    }
    // Lines before m_at belong to blocks already given.
    const std::string_view text = m_text.substr(m_at);
    for (end -= m_at; end > 0;) {
        const std::size_t lineEnd = text.rfind('\n', end - 1);
        if (lineEnd == std::string_view::npos) {
            return 0;
        }
        if (m_mayCutAfter(LineEndingAt(text, lineEnd))) {
            return m_at + lineEnd + 1;
        }
        end = lineEnd;
    }
    return 0;
}

// The start of the statement that holds the byte at `offset`.
std::size_t TextBlocks::StatementStart(std::size_t offset) const {
    const std::size_t before =
        offset > m_at ? m_text.rfind('\n', offset - 1) : std::string_view::npos;
    if (before == std::string_view::npos || before < m_at) {
        return m_at;
    }
    const std::size_t cut = CutBefore(before + 1);
    return cut == 0 ? m_at : cut;
}

void TextBlocks::LookAtFirstLine() {
    std::string_view rest = m_text.substr(m_at);
    std::string_view line = rest.substr(0, rest.find('\n'));
    const std::size_t carriageReturn = line.find('\r');
    m_loneCarriageReturn =
        carriageReturn != std::string_view::npos && carriageReturn + 1 < line.size();
}

bool TextBlocks::Next(TextBlock& block) {
    if (m_fault) {
        throw *m_fault;
    }
    if (m_file && !m_ended && m_text.size() - m_at < m_blockBytes) {
        Fill();
    }
    if (!m_started) {
        m_started = true;
        if (m_text.substr(m_at, kByteOrderMark.size()) == kByteOrderMark) {
            m_at += kByteOrderMark.size();
        }
        LookAtFirstLine();
    }
    if (m_at == m_text.size()) {
        return false;
    }
    std::size_t end = m_text.size();
    if (!m_ended || m_text.size() - m_at > m_blockBytes) {
        end = CutBefore(std::min(m_at + m_blockBytes, m_text.size()));
    }
    // No cut within a block: in memory, the block runs on to the next cut;
    // a file's buffer grows until it holds one.
    for (std::size_t reach = m_blockBytes; end == 0 && !m_file;) {
        reach *= 2;
        end = m_text.size() - m_at <= reach ? m_text.size() : CutBefore(m_at + reach);
    }
    while (end == 0 && m_file) {
        // Bytes that are not text end the reading before a buffer grows for
        // them: /dev/zero has no line end.
        if (m_ended || CheckText(m_text.substr(m_at)).fault) {
            end = m_text.size();
        } else if (m_buffer.Size() >= kLongestStatement) {
            end = m_text.size();
            m_fault =
                MeshFileError(m_nextLine, "the line is too long to read: more than " +
                                              std::to_string(kLongestStatement >> 20) + " MB");
        } else {
            GrowBuffer();
            Fill();
            end = m_ended ? m_text.size() : CutBefore(m_text.size());
        }
    }
    const TextCheck check = CheckTextInParts(m_text.substr(m_at, end - m_at), m_workers);
    std::size_t lineEnds = check.lineEnds;
    if (check.fault) {
        m_fault =
            MeshFileError(m_nextLine + lineEnds, check.fault->what + ": " + std::string(m_notText));
        end = StatementStart(m_at + check.fault->offset);
        lineEnds = CountLineEnds(m_text.substr(m_at, end - m_at));
    } else if (m_fault) {
        // The statement that is too long to read comes after the text held.
        end = m_at;
    }
    if (end == m_at) {
        throw *m_fault;
    }
    block.text = m_text.substr(m_at, end - m_at);
    block.firstLine = m_nextLine;
    block.workers = &m_workers;
    m_nextLine += lineEnds;
    m_at = end;
    return true;
}

} // namespace tessarin_host
