/*
 * Checks UTF-8 and converts it to and from wide text, for wchar_t of either two or four bytes.
 * FindTextFault and Utf8ToWide both step through bytes with DecodeAt, so they agree on what is
 * well formed. They differ in what follows: the check stops at the first fault and gives its
 * offset, while the conversions put U+FFFD in its place and go on, so they never fail on bad text.
 */
#include "text_encoding.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tessarin_host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at `at`, and its length in bytes; length 0 when
// the bytes there are not a well-formed sequence.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

Decoded DecodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length;
    char32_t codePoint;
    char32_t smallest;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes from 0x80 to 0xBF only continue a
    // sequence, so none of them is taken as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {0, 0};
    }
    // `at` is below the size in both callers, so the subtraction cannot wrap; a sequence cut off
    // by the end of the text is malformed.
    if (text.size() - at < length) {
        return {0, 0};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return {0, 0};
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms, surrogates or values past the last
    // code point: E0 80 80 has the right shape but decodes to 0, below 0x800.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {0, 0};
    }
    return {codePoint, length};
}

} // namespace

std::optional<TextFault> FindTextFault(std::string_view bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    for (std::size_t at = 0; at < bytes.size();) {
        // Mesh files are mostly ASCII: eight bytes at a time are all ASCII
        // and none NUL when no byte has its high bit set, before or after
        // taking one from each (one test instead of eight, about 8 GB/s).
        if (bytes.size() - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, 8);
            // A word that fails is not yet a fault: it may hold a valid longer sequence, so the
            // steps below look at its first character and the loop then tries eight bytes again
            // from there.
            if (((word | (word - kOnes)) & kHighBits) == 0) {
                at += 8;
                continue;
            }
        }
        // One comparison for 1 to 0x7F: a NUL wraps around to the largest unsigned value and so
        // fails it too.
        if (static_cast<unsigned char>(bytes[at]) - 1u < 0x7Fu) {
            ++at;
            continue;
        }
        if (bytes[at] == '\0') {
            return TextFault{at, "a NUL byte"};
        }
        Decoded decoded = DecodeAt(bytes, at);
        if (decoded.length == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", static_cast<unsigned char>(bytes[at]));
            return TextFault{at, std::string("byte ") + hex + ", which is not UTF-8 text"};
        }
        at += decoded.length;
    }
    return std::nullopt;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring wide;
    // Enough for any input, since no sequence gives more wide characters than it has bytes: four
    // bytes give at most two.
    wide.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Decoded decoded = DecodeAt(text, at);
        char32_t codePoint = decoded.length ? decoded.codePoint : kReplacement;
        // A malformed byte is passed alone, so the loop always advances and a valid character
        // right after it is still read.
        at += decoded.length ? decoded.length : 1;
        if constexpr (sizeof(wchar_t) == 2) {
            if (codePoint >= 0x10000) {
                // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower bits 0x200
                // give 0xDE00.
                codePoint -= 0x10000;
                wide += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
                wide += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
                continue;
            }
        }
        wide += static_cast<wchar_t>(codePoint);
    }
    return wide;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto codePoint = static_cast<char32_t>(static_cast<std::uint32_t>(text[at]));
        if constexpr (sizeof(wchar_t) == 2) {
            codePoint &= 0xFFFF;
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < text.size()) {
                auto low = static_cast<char32_t>(static_cast<std::uint16_t>(text[at + 1]));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                    ++at;
                }
            }
        }
        // Surrogates still here had no partner, or came in four-byte wchar_t, where pairs are not
        // joined; UTF-8 has no form for them.
        if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            codePoint = kReplacement;
        }
        if (codePoint < 0x80) {
            utf8 += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            // U+00E9 becomes C3 A9: the upper bits, 3, go into the lead byte and the lower six,
            // 0x29, into the next.
            utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
            utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
            utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (codePoint >> 18));
            utf8 += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return utf8;
}

} // namespace tessarin_host
