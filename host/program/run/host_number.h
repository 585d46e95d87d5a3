// A number as the host reads it: the command takes its threshold argument
// through the host's conversion of a value to a double, so the program
// reads every threshold text the same way, and so agrees with the command
// on what a text means and which texts are no number at all.
#pragma once

#include <optional>
#include <string>

#include "xsi_value.h"

namespace tessarin_host {

// The double the host makes of `value`; none where the host refuses it (a
// text that is not a number in full, one too large or too small for a
// double, an empty value). The host trims blanks and tabs around a text and
// takes a leading '+'; it reads "nan" and "inf" as those numbers.
std::optional<double> HostNumber(XSI::CValue value);

// The same for a UTF-8 text.
std::optional<double> HostNumber(const std::string& text);

// Whether the host refuses `text` only because the number it is written as
// lies beyond a double: "1e309", "-1e309", "1e-400".
bool IsBeyondDouble(const std::string& text);

} // namespace tessarin_host
