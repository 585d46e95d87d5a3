/*
 * Cuts text into lines and tokens, turns tokens into numbers, and makes text fit to show in
 * messages. Numbers take two routes: the ScanPlain functions read short, simple spellings straight
 * from the bytes and give up on the rest, while ParseNumber, ReadInteger and ReadFloat32 judge a
 * whole token, its range included. ParseNumber tries the plain scan first and falls back to
 * std::from_chars. Lines and tokens are views into the caller's text, which must outlive them.
 * LineWalker keeps the unread text and the line number between calls.
 */
#include "text_scan.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

namespace tessarin_host {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The length of the well-formed UTF-8 sequence at the start of `text`, 0
// when there is none.
std::size_t SequenceLength(std::string_view text) {
    // Unsigned, because a plain char may be signed and bytes from 0x80 up would then be negative.
    // The first byte is read unchecked, so `text` must not be empty.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // 0x80 to 0xBF continue a sequence and cannot start one; 0xC0 and 0xC1 could start only
    // overlong forms, and 0xF5 and up only values past U+10FFFF.
    std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char second = byte(1);
    // For example, E0 9F BF would spell U+07FF, which fits in two bytes; ED A0 80 would be the
    // surrogate U+D800, and F4 90 80 80 would be U+110000.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

void AppendEscaped(std::string& shown, unsigned code, const char* format) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, code);
    shown += escape;
}

// Drops a leading '+', which from_chars does not take; a sign after it is
// not a number.
bool WithoutPlus(std::string_view& token) {
    // An empty token gives true, so callers test for that themselves. A lone "+" gives false, as
    // does "+-5", whose '-' from_chars would otherwise accept.
    if (!token.empty() && token[0] == '+') {
        token.remove_prefix(1);
        return !token.empty() && token[0] != '+' && token[0] != '-';
    }
    return true;
}

// The power of ten of the leading digit of a decimal that from_chars found
// out of range: positive for one too large, negative for one too small.
long long LeadingPowerOfTen(std::string_view digits) {
    constexpr long long kBound = 1LL << 40; // far past any double's range
    std::size_t at = 0;
    if (at < digits.size() && (digits[at] == '-' || digits[at] == '+')) {
        ++at;
    }
    // Before the point, each digit after the first nonzero one adds 1; after the point, each zero
    // ahead of the first nonzero digit, and that digit itself, takes 1 away. So "1234e400" gives 3
    // + 400 = 403, and "0.001e-400" gives -3 - 400 = -403.
    long long lead = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; at < digits.size() && digits[at] != 'e' && digits[at] != 'E'; ++at) {
        if (digits[at] == '.') {
            afterPoint = true;
        } else if (!seenNonZero && digits[at] != '0') {
            seenNonZero = true;
            lead = afterPoint ? lead - 1 : 0;
        } else if (seenNonZero && !afterPoint) {
            lead = lead < kBound ? lead + 1 : lead;
        } else if (!seenNonZero && afterPoint) {
            lead = lead > -kBound ? lead - 1 : lead;
        }
    }
    long long exponent = 0;
    if (at < digits.size()) {
        std::string_view rest = digits.substr(at + 1);
        bool negative = !rest.empty() && rest[0] == '-';
        if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
            rest.remove_prefix(1);
        }
        for (char c : rest) {
            // Growth stops once the bound is reached, so a very long exponent cannot overflow.
            // Each character is taken for a digit without a check: from_chars must have matched
            // the whole token before.
            exponent = exponent < kBound ? exponent * 10 + (c - '0') : exponent;
        }
        exponent = negative ? -exponent : exponent;
    }
    return lead + exponent;
}

} // namespace

bool LineWalker::Next(std::string_view& line) {
    // Text that ends in a line feed has no empty line after it, while blank lines in between
    // count: "a\n\nb\n" gives "a", "" and "b".
    if (m_rest.empty()) {
        return false;
    }
    const void* end = std::memchr(m_rest.data(), '\n', m_rest.size());
    if (!end) {
        line = m_rest;
        m_rest = {};
    } else {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - m_rest.data());
        line = m_rest.substr(0, length);
        m_rest.remove_prefix(length + 1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    ++m_lineNumber;
    return true;
}

std::string_view LineEndingAt(std::string_view text, std::size_t lineEnd) {
    // The search starts one before `lineEnd`, so that the line feed there is not taken for the
    // line's start. At 0 the subtraction would wrap round and search all of the text. In
    // "ab\ncd\n" with `lineEnd` 5, the feed at 2 is found and the line is "cd".
    const std::size_t before = lineEnd > 0 ? text.rfind('\n', lineEnd - 1) : std::string_view::npos;
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    std::string_view line = text.substr(start, lineEnd - start);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

std::string_view WithoutComment(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        // A '#' inside a token belongs to it, as in SplitTokens: "a#b" stays whole, and "a #b"
        // becomes "a".
        if (line[at] == '#' && (at == 0 || IsBlank(line[at - 1]))) {
            line = line.substr(0, at);
            break;
        }
    }
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) {
        ++first;
    }
    std::size_t last = line.size();
    while (last > first && IsBlank(line[last - 1])) {
        --last;
    }
    return line.substr(first, last - first);
}

bool HasTokens(std::string_view line) {
    for (char c : line) {
        if (!IsBlank(c)) {
            // The first character that is not blank decides: it starts either a token or a
            // comment.
            return c != '#';
        }
    }
    return false;
}

void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
    // Clearing keeps the vector's capacity, so a caller that passes the same one for line after
    // line seldom allocates.
    tokens.clear();
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        // Tested only where a token would start, so a '#' further inside one does not end the
        // line.
        if (at == line.size() || line[at] == '#') {
            return;
        }
        std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) {
            ++at;
        }
        tokens.push_back(line.substr(start, at - start));
    }
}

namespace {

// The digits from `at` on, added to `digits`; `at` moved past them.
std::size_t AddDigits(const char*& at, const char* end, std::uint64_t& digits) {
    // Nothing here stops `digits` from wrapping round. Callers must check the returned count, in
    // which leading zeros are included, before they use the value.
    const char* const start = at;
    for (; at != end && IsDigit(*at); ++at) {
        digits = digits * 10 + static_cast<unsigned>(*at - '0');
    }
    return static_cast<std::size_t>(at - start);
}

} // namespace

// Follows the same rules as SplitTokens without storing anything; a change to what a token is must
// be made in both.
std::size_t CountTokens(std::string_view line) {
    std::size_t tokens = 0;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        if (at == line.size() || line[at] == '#') {
            return tokens;
        }
        ++tokens;
        while (at < line.size() && !IsBlank(line[at])) {
            ++at;
        }
    }
}

std::size_t ScanPlainPosition(const char* at, const char* end, std::array<double, 3>& position) {
    std::size_t values = 0;
    for (at = SkipBlanks(at, end); at != end && *at != '#'; at = SkipBlanks(at, end)) {
        double value;
        if (!ScanPlainDecimal(at, end, value)) {
            // 0 stands both for a line without values and for one with a value the plain scan does
            // not take, and `position` may be partly filled by then.
            return 0;
        }
        // Values past the third are still checked and counted: "1 2 3 4" stores three and returns
        // 4.
        if (values < 3) {
            position[values] = value;
        }
        ++values;
    }
    return values;
}

bool ScanPlainDecimal(const char*& from, const char* end, double& value) {
    // Works on a copy, so that `from` and `value` stay untouched on false. False does not mean
    // that the text is no number, just that it is not settled here. For "-12.50e1", `digits`
    // becomes 1250 and `exponent` -2 + 1 = -1, so the result is -(1250 / 10) = -125.
    const char* at = from;
    const bool negative = at != end && *at == '-';
    at += at != end && (*at == '-' || *at == '+') ? 1 : 0;
    // Up to 19 digits cannot overflow; leading zeros count among them.
    std::uint64_t digits = 0;
    const std::size_t whole = AddDigits(at, end, digits);
    std::size_t fraction = 0;
    if (at != end && *at == '.') {
        ++at;
        fraction = AddDigits(at, end, digits);
    }
    if (whole + fraction == 0 || whole + fraction > 19) {
        return false;
    }
    int exponent = -static_cast<int>(fraction);
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        const bool negativeExponent = at != end && *at == '-';
        at += at != end && (*at == '-' || *at == '+') ? 1 : 0;
        std::uint64_t written = 0;
        const std::size_t length = AddDigits(at, end, written);
        // Four digits at most keep `written` well inside an int.
        if (length == 0 || length > 4) {
            return false;
        }
        exponent += negativeExponent ? -static_cast<int>(written) : static_cast<int>(written);
    }
    // A double holds each integer up to 2^53 exactly; beyond that the conversion itself could
    // round.
    if ((at != end && !IsBlank(*at)) || digits > (std::uint64_t{1} << 53)) {
        return false;
    }
    double result = 0;
    // Zero is zero whatever its exponent, so "0e999" is taken here and the table is not consulted.
    if (digits != 0) {
        if (exponent < -22 || exponent > 22) {
            return false;
        }
        // Both are exact, so the one rounding is the correct one.
        result = static_cast<double>(digits);
        // A negative exponent divides, because negative powers of ten are not exact: 3 / 10 gives
        // the double nearest 0.3, while 3 * 0.1 gives 0.30000000000000004.
        result = exponent < 0 ? result / kExactPowersOfTen[-exponent]
                              : result * kExactPowersOfTen[exponent];
    }
    // Negating the result, not the digits, keeps the sign of "-0".
    value = negative ? -result : result;
    from = at;
    return true;
}

bool ScanPlainInteger(const char*& from, const char* end, long long& value) {
    const char* at = from;
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    std::uint64_t magnitude = 0;
    const std::size_t length = AddDigits(at, end, magnitude);
    // 18 digits fit a long long with either sign. A '/' may end the number too and is left for the
    // caller: "12/3" gives 12, with `from` at the '/'.
    if (length == 0 || length > 18 || (at != end && !IsBlank(*at) && *at != '/')) {
        return false;
    }
    const auto signedMagnitude = static_cast<long long>(magnitude);
    value = negative ? -signedMagnitude : signedMagnitude;
    from = at;
    return true;
}

bool ParseNumber(std::string_view token, double& value) {
    const char* at = token.data();
    double plain;
    // The plain scan also stops at a blank, so it must be seen to have reached the token's end.
    if (ScanPlainDecimal(at, token.data() + token.size(), plain) &&
        at == token.data() + token.size()) {
        value = plain;
        return true;
    }
    if (!WithoutPlus(token) || token.empty()) {
        return false;
    }
    double parsed = 0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, parsed);
    if (stop != end) {
        return false;
    }
    // from_chars reports the same error for too large and too small and leaves `parsed` as it was,
    // so the digits decide: "1e400" becomes infinity and "-1e-400" becomes -0.
    if (error == std::errc::result_out_of_range) {
        bool negative = token[0] == '-';
        if (LeadingPowerOfTen(token) > 0) {
            parsed = std::numeric_limits<double>::infinity();
        } else {
            parsed = 0.0;
        }
        parsed = negative ? -parsed : parsed;
    } else if (error != std::errc()) {
        return false;
    }
    value = parsed;
    return true;
}

IntegerToken ReadInteger(std::string_view token, long long& value) {
    const char* at = token.data();
    const char* const end = at + token.size();
    bool negative = false;
    if (at != end && (*at == '-' || *at == '+')) {
        negative = *at == '-';
        ++at;
    }
    if (at == end) {
        return IntegerToken::NotInteger;
    }
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t magnitude = 0;
    bool outOfRange = false;
    for (; at != end; ++at) {
        if (!IsDigit(*at)) {
            return IntegerToken::NotInteger;
        }
        const auto digit = static_cast<unsigned>(*at - '0');
        // Tested before multiplying, since the product could wrap. With 1844674407370955161 read
        // so far, a 5 just fits and a 6 does not. The loop goes on after an overflow, so that a
        // later character that is no digit still gives NotInteger.
        if (magnitude > (kLargest - digit) / 10) {
            outOfRange = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    constexpr auto kMostPositive =
        static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
    // The negative side reaches one further: -9223372036854775808 is an Integer, the same digits
    // without the sign are TooLarge.
    if (outOfRange || magnitude > kMostPositive + (negative ? 1 : 0)) {
        return negative ? IntegerToken::TooSmall : IntegerToken::TooLarge;
    }
    // The magnitude of the most negative value has no positive long long.
    value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
    return IntegerToken::Integer;
}

bool ParseInteger(std::string_view token, long long& value) {
    return ReadInteger(token, value) == IntegerToken::Integer;
}

Float32Token ReadFloat32(std::string_view token, float& value) {
    if (!WithoutPlus(token) || token.empty()) {
        return Float32Token::NotNumber;
    }
    float parsed = 0;
    const char* end = token.data() + token.size();
    // From the digits, not through a double: rounding twice can land one
    // float32 off the correctly rounded value.
    auto [stop, error] = std::from_chars(token.data(), end, parsed);
    if (stop != end) {
        return Float32Token::NotNumber;
    }
    if (error == std::errc::result_out_of_range) {
        // Unlike ParseNumber, which gives infinity, a number too large for a float32 is refused:
        // "1e39" is OutOfRange. One too small becomes a zero of its sign.
        if (LeadingPowerOfTen(token) > 0) {
            return Float32Token::OutOfRange;
        }
        parsed = token[0] == '-' ? -0.0F : 0.0F;
    } else if (error != std::errc()) {
        return Float32Token::NotNumber;
    }
    value = parsed;
    return Float32Token::Number;
}

namespace {

// Shown's escapes, over at most `limit` characters of `text`; the
// backslash and the double quote too when `escapeQuoting`.
std::string Escaped(std::string_view text, std::size_t limit, bool escapeQuoting) {
    std::string shown;
    std::size_t characters = 0;
    std::size_t at = 0;
    for (; at < text.size() && characters < limit; ++characters) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = SequenceLength(text.substr(at));
        if (length == 0) {
            // One bad byte is escaped at a time, and reading resumes at the next, so a good
            // character after it is still shown.
            AppendEscaped(shown, byte, "\\x%02x");
            ++at;
            continue;
        }
        if ((byte == '\\' || byte == '"') && escapeQuoting) {
            shown += '\\';
            shown += static_cast<char>(byte);
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(shown, byte, "\\x%02x");
        } else if (byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            // U+0080 to U+009F, the second set of control characters.
            AppendEscaped(shown, static_cast<unsigned char>(text[at + 1]), "\\u%04x");
        } else {
            shown.append(text.substr(at, length));
        }
        at += length;
    }
    // An escape counts as one character, so `shown` may be longer than `limit` before the dots.
    if (at < text.size()) {
        shown += "...";
    }
    return shown;
}

} // namespace

std::string Shown(std::string_view text) {
    constexpr std::size_t kShownCharacters = 40;
    return Escaped(text, kShownCharacters, true);
}

std::string ShownName(std::string_view name) {
    // A text has no more characters than bytes, so this limit never cuts the name.
    return Escaped(name, name.size(), false);
}

std::string KeptName(std::string_view name) {
    if (name.size() <= kLongestName) {
        return std::string(name);
    }
    std::size_t end = 0;
    while (end < kLongestName) {
        // A byte that starts no well-formed sequence counts as 1, or the loop would not advance.
        // The sequence is measured in the full name, so a character lying across the limit is seen
        // whole and left out whole.
        const std::size_t length = std::max<std::size_t>(1, SequenceLength(name.substr(end)));
        if (end + length > kLongestName) {
            break;
        }
        end += length;
    }
    return std::string(name.substr(0, end)) + "...";
}

std::string Quoted(std::string_view token) {
    // Built in order: "\"" + Shown(token), an insert at the front, made
    // g++ 12 warn (-Wrestrict) of a copy that overlaps itself.
    std::string quoted = "\"";
    // Shown escapes double quotes, so one inside the token cannot pass for the closing one.
    quoted += Shown(token);
    quoted += '"';
    return quoted;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    // Zero takes the plural.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace tessarin_host
