/*
 * Checks the listed files one after another and passes each outcome to the verdict. A single sink
 * serves the whole loop: SetFile must come before CheckFile, because the reports a check sends are
 * written under the file name set last.
 */
#include "check_in_program.h"

#include <cstdio>
#include <string>

#include "listed_files.h"

namespace tessarin_host {

namespace {

// Shows a file's check on the program's own streams.
class StreamSink : public CheckSink {
public:
    StreamSink(ReportWriter& reports) : m_reports(reports) {}
    void SetFile(const std::string& file) { m_file = file; }
    void Output(const std::string& text) override { m_reports.Write(m_file, text); }
    void Errors(const std::string& text) override {
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    void ObjectBegins() override {
        if (!m_first) {
            m_reports.Write(m_file, "\n");
        }
        m_first = false;
    }

private:
    ReportWriter& m_reports;
    std::string m_file;
    // Kept across files, so an empty line also parts the last report of one file from the first of
    // the next; none precedes the first.
    bool m_first = true;
};

} // namespace

void CheckInProgram(const FileList& list, const CheckSettings& settings, ReportWriter& reports,
                    Verdict& verdict) {
    StreamSink sink(reports);
    for (const ListedFile& file : list.files) {
        // The reports are lost: checking more files would only lose theirs.
        if (reports.Failed()) {
            break;
        }
        sink.SetFile(file.path);
        verdict.Add(file.problem.empty() ? CheckFile(file.path, settings, sink)
                                         : ProblemOutcome(file));
    }
}

} // namespace tessarin_host
