/*
 * Builds each message as one complete string, lead, text and line feed, then hands it to the
 * stream in a single write followed by a flush.
 */
#include "error_lines.h"

namespace tessarin_host {

namespace {

std::string Line(std::string_view lead, std::string_view text) {
    std::string line;
    line.reserve(lead.size() + text.size() + 1);
    line.append(lead).append(text).push_back('\n');
    return line;
}

bool WriteLine(std::FILE* stream, const std::string& line) {
    const bool whole = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    // The flush stands first so that it runs after a short write too; behind `whole`, && would
    // skip it.
    return std::fflush(stream) == 0 && whole;
}

} // namespace

std::string ErrorLine(std::string_view text) {
    return Line(kErrorLead, text);
}

std::string WarningLine(std::string_view text) {
    return Line(kWarningLead, text);
}

bool WriteErrorLine(std::FILE* stream, std::string_view text) {
    return WriteLine(stream, ErrorLine(text));
}

bool WriteWarningLine(std::FILE* stream, std::string_view text) {
    return WriteLine(stream, WarningLine(text));
}

} // namespace tessarin_host
