// Where a run's reports go, file by file.
#pragma once

#include <cstdio>
#include <string>

#include "checked_output.h"
#include "error_lines.h"
#include "text_scan.h"

namespace tessarin_host {

// Writes the reports to their output; the first write that fails is said,
// with the file whose report it was, and fails the run.
class ReportWriter {
public:
    explicit ReportWriter(CheckedOutput& output) : m_output(output) {}
    void Write(const std::string& file, const std::string& text) {
        if (m_output.Failed() || text.empty()) {
            return;
        }
        m_output.Write(text);
        if (m_output.Failed()) {
            WriteErrorLine(stderr, "cannot write the report of " + ShownName(file) + " to " +
                                       m_output.Name() + ": " + m_output.Failure());
        }
    }
    bool Failed() const { return m_output.Failed(); }
    CheckedOutput& Output() { return m_output; }

private:
    CheckedOutput& m_output;
};

} // namespace tessarin_host
