/*
 * Decodes UTF-8 into a wide string, putting U+FFFD for each byte where no well-formed sequence
 * starts, so that malformed input still gives text.
 */
#include <cstddef>

#include "command_run.h"

std::wstring WideFromUtf8(const std::string& what) {
    std::wstring text;
    text.reserve(what.size());
    for (std::size_t at = 0; at < what.size();) {
        const auto lead = static_cast<unsigned char>(what[at]);
        // Bytes 0x80 to 0xc1 begin no character: they are continuation bytes or leads of overlong
        // two-byte forms.
        const int length = lead < 0x80   ? 1
                           : lead < 0xc2 ? 0
                           : lead < 0xe0 ? 2
                           : lead < 0xf0 ? 3
                           : lead < 0xf5 ? 4
                                         : 0;
        // The mask drops the length bits: for 0xe2, of length 3, 0x7f >> 3 is 0x0f and leaves 2.
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        bool wellFormed = length > 0 && at + static_cast<std::size_t>(length) <= what.size();
        for (int k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(what[at + static_cast<std::size_t>(k)]);
            wellFormed = (next & 0xc0) == 0x80;
            point = point << 6 | (next & 0x3f);
        }
        // Overlong forms, surrogates and points past U+10FFFF are not text.
        wellFormed = wellFormed && !(length == 3 && point < 0x800) &&
                     !(length == 4 && (point < 0x10000 || point > 0x10ffff)) &&
                     !(point >= 0xd800 && point <= 0xdfff);
        if (!wellFormed) {
            text += L'\ufffd';
            // Steps over one byte only, so that a valid character right after a broken lead is
            // still read.
            ++at;
            continue;
        }
        at += static_cast<std::size_t>(length);
        // With a 16-bit wchar_t, U+1F600 becomes the surrogates 0xd83d and 0xde00.
        if (sizeof(wchar_t) == 2 && point > 0xffff) {
            text += static_cast<wchar_t>(0xd800 + ((point - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xdc00 + ((point - 0x10000) & 0x3ff));
        } else {
            text += static_cast<wchar_t>(point);
        }
    }
    return text;
}
