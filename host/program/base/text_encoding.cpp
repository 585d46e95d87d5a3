/*
 * Checks UTF-8, converts it to and from wide text, and percent-encodes bytes. CheckText and
 * Utf8ToWide share one decoder, DecodeAt, so they agree on what is well formed: where the first
 * reports a fault, the second puts a replacement. NUL is the exception, refused by CheckText and
 * converted like any other character by Utf8ToWide. CheckText runs a fast pass over 64-byte
 * strides and calls DecodeAt just for bytes outside ASCII. Nothing is kept between calls.
 */
#include "text_encoding.h"

#include <algorithm>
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

// `at` must lie inside `text`, as the lead byte is read without a test. The lead gives the length
// and the top bits, and each further byte adds six: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
Decoded DecodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length;
    char32_t codePoint;
    char32_t smallest;
    // C0 and C1 could start only overlong forms, 80 to BF continue a sequence, and F5 and up would
    // pass U+10FFFF: all of them end in the last branch.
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
    // A sequence cut off by the end of the text is malformed; this must be known before the loop
    // reads its bytes.
    if (text.size() - at < length) {
        return {0, 0};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return {0, 0};
        }
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    }
    // The length must be the shortest possible: E0 80 AF has the right shape but gives 0x2F, below
    // 0x800.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {0, 0};
    }
    return {codePoint, length};
}

// Sixteen bytes, for the compiler to handle at once where the processor can.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
// Comparing two vectors gives -1 in each lane where it holds and 0 elsewhere, hence the signed
// lanes.
typedef signed char Lanes16 __attribute__((vector_size(16)));

bool AnyLane(Lanes16 lanes) {
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The sum needs the wider type: sixteen lanes of 252 make 4032.
std::size_t SumOfLanes(Bytes16 lanes) {
    std::size_t sum = 0;
    for (int k = 0; k < 16; ++k) {
        sum += lanes[k];
    }
    return sum;
}

} // namespace

TextCheck CheckText(std::string_view bytes) {
    // Mesh files are mostly ASCII: 64 bytes at a time are all ASCII and none
    // NUL when each, less one, is below 0x7F; their line feeds are counted
    // in sixteen lanes at once. Only a stride that holds other bytes is
    // looked at byte by byte.
    constexpr std::size_t kStride = 64;
    // Lanes count up to 4 each stride: they are summed before they overflow.
    constexpr std::size_t kStridesPerSum = 63;
    std::size_t lineEnds = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        bool allText = true;
        // With fewer than 64 bytes left this loop does not run, and the byte loop below takes the
        // tail.
        while (allText && bytes.size() - at >= kStride) {
            Bytes16 feeds = {};
            for (std::size_t strides = 0; strides < kStridesPerSum && bytes.size() - at >= kStride;
                 ++strides, at += kStride) {
                Bytes16 part[4];
                std::memcpy(part, bytes.data() + at, kStride);
                // The subtraction wraps in unsigned lanes: 0x00 becomes 0xFF and 0x80 becomes
                // 0x7F, both caught, while 0x7F becomes 0x7E and passes.
                const Lanes16 notText = (part[0] - 1 >= 0x7F) | (part[1] - 1 >= 0x7F) |
                                        (part[2] - 1 >= 0x7F) | (part[3] - 1 >= 0x7F);
                // `at` stays at the start of this stride and its line feeds are not yet in
                // `feeds`, so the byte loop counts them once.
                if (AnyLane(notText)) {
                    allText = false;
                    break;
                }
                // A match is -1, so subtracting adds one. At 4 a stride, 63 strides reach 252,
                // which a byte holds; a 64th could reach 256 and wrap to 0.
                feeds -= (Bytes16)((part[0] == '\n') + (part[1] == '\n') + (part[2] == '\n') +
                                   (part[3] == '\n'));
            }
            lineEnds += SumOfLanes(feeds);
        }
        // A sequence may start before `strideEnd` and end after it. `at` then goes on from its
        // end, so the next stride still starts on a character's first byte.
        for (const std::size_t strideEnd = std::min(bytes.size(), at + kStride); at < strideEnd;) {
            const auto byte = static_cast<unsigned char>(bytes[at]);
            if (byte - 1u < 0x7Fu) {
                lineEnds += byte == '\n' ? 1 : 0;
                ++at;
                continue;
            }
            if (byte == '\0') {
                return {TextFault{at, "a NUL byte"}, lineEnds};
            }
            Decoded decoded = DecodeAt(bytes, at);
            if (decoded.length == 0) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02x", byte);
                return {TextFault{at, std::string("byte ") + hex + ", which is not UTF-8 text"},
                        lineEnds};
            }
            at += decoded.length;
        }
    }
    return {std::nullopt, lineEnds};
}

std::optional<TextFault> FindTextFault(std::string_view bytes) {
    return CheckText(bytes).fault;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring wide;
    // Enough for any input: no sequence gives more wide units than it has bytes.
    wide.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Decoded decoded = DecodeAt(text, at);
        char32_t codePoint = decoded.length ? decoded.codePoint : kReplacement;
        // After a bad byte, decoding starts again at the very next one: a lone E2 82 becomes two
        // replacements.
        at += decoded.length ? decoded.length : 1;
        if constexpr (sizeof(wchar_t) == 2) {
            if (codePoint >= 0x10000) {
                // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its lower
                // ten, 0x200, give DE00.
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
            // Clears the upper bits that a signed 16-bit wchar_t would have filled when widened.
            codePoint &= 0xFFFF;
            if (codePoint >= 0xD800 && codePoint <= 0xDBFF && at + 1 < text.size()) {
                auto low = static_cast<char32_t>(static_cast<std::uint16_t>(text[at + 1]));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // The reverse of the split in Utf8ToWide: D83D DE00 gives 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600. Without a low surrogate after it, the high one is replaced
                    // below and the next unit is read on its own.
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                    ++at;
                }
            }
        }
        if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) {
            codePoint = kReplacement;
        }
        if (codePoint < 0x80) {
            utf8 += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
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

std::string PercentEncoded(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char byte : bytes) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes from 0x80 up as
        // well.
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        }
    }
    return encoded;
}

} // namespace tessarin_host
