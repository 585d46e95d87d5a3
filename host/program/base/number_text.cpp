#include "number_text.h"

#include <charconv>

namespace tessarin_host {

std::string ShortestText(double value) {
    // The longest shortest text of a double, "-2.2250738585072014e-308", is 24 characters.
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, end);
}

} // namespace tessarin_host
