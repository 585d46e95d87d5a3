#include "check_in_jobs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "interrupt.h"
#include "job_check_settings.h"
#include "jobs_display.h"
#include "listed_files.h"
#include "plugin_location.h"
#include "program_arguments.h"
#include "run_settings.h"
#include "shards.h"
#include "terminal.h"
#include "text_report.h"

namespace tessarin_host {

namespace {

// Tells the verdict, the reports and the display what the jobs send, and
// the list's entries that need no job in their place.
class JobsTeller {
public:
    JobsTeller(const FileList& list, ReportWriter& reports, Verdict& verdict, JobsDisplay& display)
        : m_list(list), m_reports(reports), m_verdict(verdict), m_display(display) {
        for (std::size_t k = 0; k < list.files.size(); ++k) {
            if (list.files[k].problem.empty()) {
                m_listIndex.push_back(k);
            }
        }
    }

    // A frame of the job's file `file`.
    void Frame(std::size_t file, const JobFrame& frame) {
        if (m_lostFrom && file > *m_lostFrom) {
            m_verdict.summary.filesNotChecked += frame.kind == kOutcomeFrame ? 1 : 0;
            return;
        }
        ReachFile(file);
        const std::string& path = Path(file);
        switch (frame.kind) {
        case kReportTextFrame:
            m_display.WriteOver([&] { m_reports.Write(path, frame.bytes); });
            break;
        case kErrorTextFrame:
            m_display.WriteOver([&] {
                std::fputs(frame.bytes.c_str(), stderr);
                std::fflush(stderr);
            });
            break;
        case kObjectBeginsFrame:
            if (!m_firstObject) {
                m_display.WriteOver([&] { m_reports.Write(path, "\n"); });
            }
            m_firstObject = false;
            break;
        case kPageViewFrame:
            AddPageViewOfBytes(frame.bytes, m_pageViews);
            break;
        case kOutcomeFrame:
            Outcome(FileOutcomeOfJson(frame.bytes));
            break;
        default:
            break;
        }
        if (m_reports.Failed() && !m_lostFrom) {
            m_lostFrom = file;
            m_verdict.failed = true;
            CancelJobs();
        }
    }

    // The job checking `file` ended before its outcome came.
    void Lost(std::size_t file, const std::string& how) {
        if (m_lostFrom && file > *m_lostFrom) {
            ++m_verdict.summary.filesNotChecked;
            return;
        }
        ReachFile(file);
        m_pageViews.clear();
        m_display.WriteOver([&] {
            m_verdict.Add(ProblemOutcome({Path(file), "the job checking it " + how}));
        });
        m_display.FileDone();
    }

    // The entries that need no job, up to list entry `end`, in their place.
    void TellProblemsBefore(std::size_t end) {
        for (; m_nextListed < end; ++m_nextListed) {
            if (!m_list.files[m_nextListed].problem.empty()) {
                m_display.WriteOver(
                    [&] { m_verdict.Add(ProblemOutcome(m_list.files[m_nextListed])); });
                m_display.FileDone();
            }
        }
    }

    const std::string& Path(std::size_t file) const { return m_list.files[m_listIndex[file]].path; }

private:
    void ReachFile(std::size_t file) {
        TellProblemsBefore(m_listIndex[file]);
        m_nextListed = m_listIndex[file] + 1;
    }

    void Outcome(FileOutcome outcome) {
        for (std::size_t k = 0; k < std::min(m_pageViews.size(), outcome.objects.size()); ++k) {
            outcome.objects[k].pagePairs = std::move(m_pageViews[k].pagePairs);
            outcome.objects[k].pageView = std::move(m_pageViews[k].pageView);
        }
        m_pageViews.clear();
        m_verdict.Add(std::move(outcome));
        m_display.FileDone();
    }

    const FileList& m_list;
    ReportWriter& m_reports;
    Verdict& m_verdict;
    JobsDisplay& m_display;
    // The list entry of each file handed to the jobs.
    std::vector<std::size_t> m_listIndex;
    std::size_t m_nextListed = 0;
    bool m_firstObject = true;
    // The page views of the file being told, until its outcome comes.
    std::vector<ObjectOutcome> m_pageViews;
    // The file whose report could not be written: the later files' reports
    // would be lost too, so they are neither shown nor counted as checked.
    std::optional<std::size_t> m_lostFrom;
};

} // namespace

std::vector<JobFile> CheckableFiles(const FileList& list) {
    const std::vector<std::uintmax_t> sizes = FileSizes(list);
    std::vector<JobFile> files;
    for (std::size_t k = 0; k < list.files.size(); ++k) {
        if (list.files[k].problem.empty()) {
            files.push_back({list.files[k].path, sizes[k]});
        }
    }
    return files;
}

void CheckInJobs(const FileList& list, const std::vector<JobFile>& handed, std::size_t jobs,
                 ReportWriter& reports, const Options& options, const CheckSettings& settings,
                 const char* argv0, Verdict& verdict) {
    const bool draw = !options.noProgress && IsTerminal(stderr);
    JobsDisplay display(draw, stderr, list.files.size(), jobs);
    JobsTeller teller(list, reports, verdict, display);
    JobListener listener;
    listener.frame = [&](std::size_t file, const JobFrame& frame) { teller.Frame(file, frame); };
    listener.lost = [&](std::size_t file, const std::string& how) { teller.Lost(file, how); };
    listener.progress = [&](std::size_t slot, std::size_t file, const std::string& bytes) {
        display.Progress(slot, teller.Path(file), bytes);
    };
    listener.idle = [&] { display.Tick(); };

    // Each job checks as this run does, with the plug-in that it loaded.
    const JobCheckSettings sent{settings,
                                PathText(std::filesystem::absolute(PluginOf(options, argv0))),
                                options.baseline, draw};
    const JobSettings started{
        RunningProgram(argv0), {"--job-worker"}, JobCheckSettingsBytes(sent), jobs};
    SetJobsCancel(CancelJobs);
    const std::size_t notStarted = RunJobs(handed, started, listener);
    SetJobsCancel(nullptr);
    if (notStarted > 0) {
        verdict.summary.filesNotChecked += notStarted;
        verdict.failed = true;
    } else {
        teller.TellProblemsBefore(list.files.size());
    }
    display.Erase();
}

} // namespace tessarin_host
