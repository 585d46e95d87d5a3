// UTF-8, the encoding of mesh files and of everything the program prints,
// and the host's wide text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin_host {

struct TextFault {
    std::size_t offset; // of the first byte that is wrong
    std::string what;   // e.g. "a NUL byte"
};

// The first place where `bytes` stop being text: a NUL byte, or bytes that
// are not well-formed UTF-8 (overlong forms, surrogates and code points past
// U+10FFFF included). None when all of it is text.
std::optional<TextFault> FindTextFault(std::string_view bytes);

// FindTextFault, and the line ends ("\n") before the fault, or in all of
// `bytes` when there is none: one pass for both.
struct TextCheck {
    std::optional<TextFault> fault;
    std::size_t lineEnds;
};
TextCheck CheckText(std::string_view bytes);

// Decodes UTF-8 into the host's wide text (UTF-16 where wchar_t has 16
// bits). Each byte that is not part of a well-formed sequence becomes
// U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

// Encodes the host's wide text as UTF-8. An unpaired surrogate, or a value
// that is no code point, becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// The bytes as they stand in a URI: each byte but the unreserved characters
// (letters, digits, "-", ".", "_", "~") and "/" as %XX, so bytes that are
// not UTF-8 keep their value ("caf%E9.obj").
std::string PercentEncoded(std::string_view bytes);

} // namespace tessarin_host
