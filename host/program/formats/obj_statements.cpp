/*
 * Tells whether a line's statement goes on in the next line, and counts what a piece holds by
 * walking its statements. ObjStatements, which the count walks with, asks ContinuesStatement about
 * each line it takes.
 */
#include "obj_statements.h"

namespace tessarin_host {

namespace {

// The first blank-separated token of a statement, before its comment.
std::string_view Keyword(std::string_view statement) {
    const std::size_t start = statement.find_first_not_of(" \t");
    if (start == std::string_view::npos || statement[start] == '#') {
        return {};
    }
    const std::size_t end = statement.find_first_of(" \t", start);
    return statement.substr(start, end == std::string_view::npos ? end : end - start);
}

} // namespace

bool ContinuesStatement(std::string_view line) {
    const std::size_t last = line.find_last_not_of(" \t");
    if (last == std::string_view::npos || line[last] != '\\') {
        return false;
    }
    // A backslash in a comment is part of the comment.
    const std::string_view statement = WithoutComment(line);
    // WithoutComment must give a view into the same line for these pointers to compare. A '#'
    // before the backslash ends the statement earlier, so the two ends differ.
    return statement.data() + statement.size() == line.data() + last + 1;
}

PieceCounts CountObjPiece(std::string_view text) {
    ObjStatements statements(text, 1);
    std::string_view statement;
    std::size_t line;
    PieceCounts counts;
    while (statements.Next(statement, line)) {
        const std::string_view keyword = Keyword(statement);
        if (keyword == "v") {
            ++counts.vertices;
        } else if (keyword == "f") {
            ++counts.polygons;
            // The keyword is a token too: "f 1 2 3" has four and adds three corners.
            counts.corners += CountTokens(statement) - 1;
        }
    }
    counts.lines = statements.LineCount();
    return counts;
}

} // namespace tessarin_host
