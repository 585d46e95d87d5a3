/*
 * Converts text and host values to doubles through the host's own conversion, and tells apart text
 * whose number a double cannot hold.
 */
#include "host_number.h"

#include <charconv>
#include <string_view>

#include "text_encoding.h"

namespace tessarin_host {

// Taken by value, because ChangeType converts the value in place.
std::optional<double> HostNumber(XSI::CValue value) {
    if (value.ChangeType(XSI::CValue::siDouble) != XSI::CStatus::OK) {
        return std::nullopt;
    }
    return static_cast<double>(value);
}

std::optional<double> HostNumber(const std::string& text) {
    return HostNumber(XSI::CValue(Utf8ToWide(text).c_str()));
}

bool IsBeyondDouble(const std::string& text) {
    std::string_view number = text;
    const std::size_t first = number.find_first_not_of(" \t");
    const std::size_t last = number.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    number = number.substr(first, last - first + 1);
    // from_chars takes no '+'; a sign after it stays and is refused.
    if (number.size() > 1 && number[0] == '+' && number[1] != '-') {
        number.remove_prefix(1);
    }
    double parsed = 0;
    const auto [stop, error] =
        std::from_chars(number.data(), number.data() + number.size(), parsed);
    // The whole text must be the number: "1e999" is beyond a double, while "1e999x" stops at the
    // 'x' and gives false, as does "12", which fits.
    return error == std::errc::result_out_of_range && stop == number.data() + number.size();
}

} // namespace tessarin_host
