// The lines in which the program tells what went wrong: "error: " for what
// fails a file or the run, "warning: " for what the user should know and
// fails nothing. Each is one line, ending in a line feed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tessarin_host {

inline constexpr std::string_view kErrorLead = "error: ";
inline constexpr std::string_view kWarningLead = "warning: ";

// "error: <text>\n", for a sink that passes the line on.
std::string ErrorLine(std::string_view text);
// "warning: <text>\n".
std::string WarningLine(std::string_view text);

// Writes ErrorLine(text) or WarningLine(text) to `stream` and flushes it, so
// that it shows before whatever is drawn on the terminal next. False when
// the stream did not take the whole line; the standard error has nowhere
// else to say so, so a run writing there goes on as before.
bool WriteErrorLine(std::FILE* stream, std::string_view text);
bool WriteWarningLine(std::FILE* stream, std::string_view text);

} // namespace tessarin_host
