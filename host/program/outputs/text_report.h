// What the program writes for a person: each a text of whole lines, each
// line ending with "\n".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "run_record.h"
#include "standin.h"

namespace tessarin_host {

// The name of a log severity: "error", "warning", "info", "verbose", or
// "severity N" for another number.
std::string SeverityName(int severity);

// A log line with its severity's name: "info: Tessarin :: ...". Further
// lines of a text of several lines are indented.
std::string LogLineText(const standin::LogLine& line);

// The line that introduces an object's run: "<file>: <full name> (<n> edges)",
// or, when its vertices were joined, "(<n> edges, <j> vertices joined)".
std::string ObjectHeading(const std::string& file, const std::wstring& fullName, int edges,
                          std::optional<std::size_t> joinedVertices = std::nullopt);

// A message box: its caption, then its text indented, line by line.
std::string MessageBoxText(const standin::MessageBoxRecord& box);

// The selected edges, ascending: "Selected edges: 1 7", or "none"; past
// kEdgesShown of them, the first kEdgesShown and "... and N more".
std::string SelectionText(const std::vector<int>& edges);

// The edges that a line meant for a person shows at most: a soup of 50,000
// edges would otherwise make one line of more than 100,000 characters.
inline constexpr std::size_t kEdgesShown = 20;

// The first kEdgesShown of `edges`, each after a blank, then " ... and N
// more" for the rest: " 1 7 12".
std::string EdgeNumbersText(const std::vector<int>& edges);

// What a run showed, for the text report once it is done: its message box,
// the selected edges, and for a cancelled run a line that says so, since
// then the count and the selection cover only the part that was examined.
std::string RunResultText(const RunRecord& run);

// A problem with a file: "<file>: line <n>: <what>", without the line when
// it is 0.
std::string FileProblemText(const std::string& file, std::size_t line, const std::string& what);

} // namespace tessarin_host
