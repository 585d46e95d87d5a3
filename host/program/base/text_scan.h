// The pieces that the line-based mesh readers share: lines, blank-separated
// tokens, comments, numbers, and the quoting of the file's text in messages.
#pragma once

#include <array>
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
    // The text after that line.
    std::string_view Rest() const { return m_rest; }

private:
    std::string_view m_rest;
    std::size_t m_lineNumber = 0;
};

// The line, without its end, whose "\n" stands at `lineEnd` of `text`.
std::string_view LineEndingAt(std::string_view text, std::size_t lineEnd);

// A space or a tab, which separate tokens.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first byte from `at` on that is not a blank.
inline const char* SkipBlanks(const char* at, const char* end) {
    while (at != end && IsBlank(*at)) {
        ++at;
    }
    return at;
}

// The line up to its comment (a '#' at the start of a token), without the
// blanks (spaces and tabs) at either end.
std::string_view WithoutComment(std::string_view line);

// True when the line holds a token before its comment, if any.
bool HasTokens(std::string_view line);

// Replaces `tokens` with the blank-separated tokens of the line up to its
// comment. Reusing one vector for every line keeps reading free of
// allocations.
void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens);

// The number of tokens that SplitTokens finds.
std::size_t CountTokens(std::string_view line);

// A number in C notation, independent of the process locale: an optional
// sign, digits with an optional point and exponent, or "inf", "infinity",
// "nan" in any case. A number too large for a double is read as an infinity,
// one too small as a zero of its sign. False when the token is anything else
// (then `value` is unchanged).
bool ParseNumber(std::string_view token, double& value);

// What a token is when a float32 must stand there.
enum class Float32Token {
    Number,
    // A number whose magnitude is past the largest float32 (about 3.4e38):
    // it cannot be that value.
    OutOfRange,
    NotNumber,
};

// A number as ParseNumber reads it, rounded once, straight from its digits,
// to the nearest float32, as a binary file holds it; one too small for a
// float32 is a zero of its sign. `value` is set only for
// Float32Token::Number.
Float32Token ReadFloat32(std::string_view token, float& value);

// The readers' fast paths: a token read where it stands in a line, from
// `at` to the blank or the end of the line after it, and `at` moved past
// it. Each returns false, leaving `at` and `value` as they were, for a
// token that is not of its plain form; the reader then reads the line
// again token by token, and ParseNumber or ReadInteger decide.
//
// A plain decimal such as "-0.125" or "3.5e-4": at most 19 digits, of which
// 53 bits hold the value, and a power of ten within 22. A double holds both
// exactly, so one multiplication or division rounds it, and that rounding
// is the correct one: ParseNumber reads it the same.
bool ScanPlainDecimal(const char*& at, const char* end, double& value);
// The plain decimals of a vertex line, from `at` to the end of the line or
// a '#': the first three in `position`; how many there were, or 0 for a
// line with any token that is not a plain decimal.
std::size_t ScanPlainPosition(const char* at, const char* end, std::array<double, 3>& position);
// A plain integer: an optional '-' and 1 to 18 digits, ended by a blank, the
// end of the line or a '/'.
bool ScanPlainInteger(const char*& at, const char* end, long long& value);

// What a token is when an integer must stand there.
enum class IntegerToken {
    Integer,
    // Digits alone, with an optional sign, that lie outside the range of
    // long long: a number all the same, far out of any range.
    TooLarge,
    TooSmall,
    NotInteger,
};

// A decimal integer with an optional sign. `value` is set only for
// IntegerToken::Integer.
IntegerToken ReadInteger(std::string_view token, long long& value);

// True for IntegerToken::Integer (then `value` holds it).
bool ParseInteger(std::string_view token, long long& value);

// The file's text for a message: cut short after 40 characters ("..."
// follows), with control characters escaped as in C ("\r", "\x1b",
// "\u009b"), and so the backslash, the double quote and any byte that is
// not UTF-8. Nothing the file holds can then move the cursor or recolour a
// terminal.
std::string Shown(std::string_view text);

// An object's name as it is kept: a name longer than kLongestName bytes is
// cut after the last whole character within them, with "..." after it, as
// Shown cuts the file's text. A name that long means nothing more, and the
// scene, the plug-in and the outputs hold it over and over: an OBJ object
// named by 50 MB took 3 GB.
inline constexpr std::size_t kLongestName = std::size_t{64} << 10;
std::string KeptName(std::string_view name);

// Shown, in double quotes.
std::string Quoted(std::string_view token);

// A file's name for the terminal and for text reports, whole: control
// characters (the C0 set, DEL and the C1 set, line ends included) and
// bytes that are not UTF-8 escaped as Shown escapes them, everything else
// as it is, so a Windows path keeps its backslashes. A name can then
// neither drive the terminal nor start a line of its own.
std::string ShownName(std::string_view name);

// "1 vertex", "2 vertices": a count with its noun.
std::string Counted(std::size_t count, const char* one, const char* many);

} // namespace tessarin_host
