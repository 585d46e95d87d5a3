/*
 * Cuts text into lines and tokens and turns tokens into numbers, without copying the text: lines
 * and tokens are views, valid only as long as the text they were cut from. LineWalker yields lines
 * without their ends and counts them, and SplitTokens or WithoutComment takes a line further. The
 * number parsers accept a token only when all of it is used, and leave the caller's value alone
 * when they return false.
 */
#include "text_scan.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace tessarin_host {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Drops a leading '+', which from_chars does not take; a sign after it is
// not a number.
bool WithoutPlus(std::string_view& token) {
    if (!token.empty() && token[0] == '+') {
        token.remove_prefix(1);
        // "+5" goes on as "5", while "+", "++5" and "+-5" are refused; without this test "+-5"
        // would be read as -5.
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
    long long lead = 0;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; at < digits.size() && digits[at] != 'e' && digits[at] != 'E'; ++at) {
        if (digits[at] == '.') {
            afterPoint = true;
        } else if (!seenNonZero && digits[at] != '0') {
            seenNonZero = true;
            // The first nonzero digit fixes the power: "123" starts at 0 and gains one for each
            // further digit before the point, giving 2; "0.001" loses one for each place after the
            // point, giving -3.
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
            // Digits past the bound are dropped, so that an exponent of any length cannot
            // overflow.
            exponent = exponent < kBound ? exponent * 10 + (c - '0') : exponent;
        }
        exponent = negative ? -exponent : exponent;
    }
    // The two parts can offset each other, so neither alone tells the size: "0.001e400" gives -3 +
    // 400 = 397.
    return lead + exponent;
}

} // namespace

bool LineWalker::Next(std::string_view& line) {
    if (m_done) {
        return false;
    }
    std::size_t end = m_rest.find('\n');
    if (end == std::string_view::npos) {
        m_done = true;
        // Text that ends in a line end has no further empty line: "a\nb\n" is two lines, and so is
        // "a\nb".
        if (m_rest.empty()) {
            return false;
        }
        line = m_rest;
        m_rest = {};
    } else {
        line = m_rest.substr(0, end);
        m_rest.remove_prefix(end + 1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    ++m_lineNumber;
    return true;
}

std::string_view WithoutComment(std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        // A '#' inside a word is kept: "a#b" stays whole, while "a #b" becomes "a".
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

void SplitTokens(std::string_view line, std::vector<std::string_view>& tokens) {
    tokens.clear();
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        // Reached only at the start of a token, so this follows the same rule for '#' as
        // WithoutComment.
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

bool ParseNumber(std::string_view token, double& value) {
    if (!WithoutPlus(token) || token.empty()) {
        return false;
    }
    double parsed = 0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, parsed);
    // Tested before the range error, because from_chars passes over the whole number even when its
    // value does not fit; "1e400x" is thus refused, not taken as infinity.
    if (stop != end) {
        return false;
    }
    if (error == std::errc::result_out_of_range) {
        bool negative = token[0] == '-';
        // from_chars reports too large and too small alike and stores no value, so the digits
        // decide: "1e400" becomes infinity and "1e-400" becomes 0, each with its sign put back.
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

std::string Quoted(std::string_view token) {
    constexpr std::size_t kShown = 40;
    // Keeps a very long token from swamping a message: past 40 bytes only the start is shown,
    // followed by dots.
    if (token.size() > kShown) {
        return "\"" + std::string(token.substr(0, kShown)) + "...\"";
    }
    return "\"" + std::string(token) + "\"";
}

bool ParseInteger(std::string_view token, long long& value) {
    if (!WithoutPlus(token) || token.empty()) {
        return false;
    }
    long long parsed = 0;
    const char* end = token.data() + token.size();
    auto [stop, error] = std::from_chars(token.data(), end, parsed);
    // Unlike in ParseNumber, a value out of range is refused, as is "12.5", where parsing stops at
    // the point.
    if (stop != end || error != std::errc()) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace tessarin_host
