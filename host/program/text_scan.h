// The pieces that the line-based mesh readers share: lines, blank-separated
// tokens, comments and numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessarin_host {

// Walks a text line by line. A line ends with "\n" or "\r\n"; the last line
// needs no end.
class LineWalker {
public:
    explicit LineWalker(std::string_view text) : m_rest(text) {}

    // The next line, without its end; false once every line has been given.
    bool Next(std::string_view& line);
    // The number of the line that Next gave last, counted from 1.
    std::size_t LineNumber() const { return m_lineNumber; }

private:
    std::string_view m_rest;
    bool m_done = false;
    std::size_t m_lineNumber = 0;
};

// The line up to its comment (a '#' at the start of a token), without the
// blanks (spaces and tabs) at either end.
std::string_view WithoutComment(std::string_view line);

// Replaces `tokens` with the blank-separated tokens of the line up to its
// comment. Reusing one vector for every line keeps reading free of
// allocations.
void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens);

// A number in C notation, independent of the process locale: an optional
// sign, digits with an optional point and exponent, or "inf", "infinity",
// "nan" in any case. A number too large for a double is read as an infinity,
// one too small as a zero of its sign. False when the token is anything else
// (then `value` is unchanged).
bool ParseNumber(std::string_view token, double& value);

// A decimal integer with an optional sign. False when the token is anything
// else or lies outside the range of long long (then `value` is unchanged).
bool ParseInteger(std::string_view token, long long& value);

// A token for a message: in double quotes, cut short after 40 characters.
std::string Quoted(std::string_view token);

} // namespace tessarin_host
