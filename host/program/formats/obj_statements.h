// The statements of an OBJ text: lines, or lines joined where a line ends
// with a backslash outside a comment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text_pieces.h"
#include "text_scan.h"

namespace tessarin_host {

// True for a line that ends with a backslash outside a comment: its
// statement goes on in the next line.
bool ContinuesStatement(std::string_view line);

// The statements of a text, each with the number of its first line: a line,
// or lines joined where a line ends with a backslash.
class ObjStatements {
public:
    ObjStatements(std::string_view text, std::size_t firstLine)
        : m_lines(text), m_firstLine(firstLine) {}

    bool Next(std::string_view& statement, std::size_t& line) {
        std::string_view text;
        if (!m_lines.Next(text)) {
            return false;
        }
        line = m_firstLine + m_lines.LineNumber() - 1;
        if (!ContinuesStatement(text)) {
            statement = text;
            return true;
        }
        // Each continued line without its backslash, and a blank in its place.
        m_joined.clear();
        while (true) {
            m_joined.append(text.substr(0, text.find_last_not_of(" \t")));
            m_joined += ' ';
            if (!m_lines.Next(text)) {
                break;
            }
            if (!ContinuesStatement(text)) {
                m_joined.append(text);
                break;
            }
        }
        statement = m_joined;
        return true;
    }

    // The lines given so far.
    std::size_t LineCount() const { return m_lines.LineNumber(); }

private:
    LineWalker m_lines;
    std::size_t m_firstLine;
    std::string m_joined;
};

// How many lines, vertices, polygons and corners a piece holds, for the
// pieces after it to know where they start. A piece that reads without a
// fault reads exactly these.
PieceCounts CountObjPiece(std::string_view text);

} // namespace tessarin_host
