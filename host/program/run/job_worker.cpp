#include "job_worker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "error_lines.h"
#include "file_check.h"
#include "job_check_settings.h"
#include "job_protocol.h"
#include "job_serving.h"
#include "live_display.h"
#include "program_arguments.h"
#include "run_settings.h"
#include "standin.h"
#include "tree_run.h"

namespace tessarin_host {

namespace {

std::atomic<bool> g_jobCancelled{false};

// Sends what a job's check shows back to the program that runs the job.
class FrameSink : public CheckSink {
public:
    explicit FrameSink(const std::function<void(char, std::string_view)>& send) : m_send(send) {}
    void Output(const std::string& text) override { m_send(kReportTextFrame, text); }
    void Errors(const std::string& text) override { m_send(kErrorTextFrame, text); }
    void ObjectBegins() override { m_send(kObjectBeginsFrame, ""); }

private:
    const std::function<void(char, std::string_view)>& m_send;
};

// A job's view of its host: what it shows goes back as frames, its
// progress bar too (about ten times a second), and a cancelled job cancels
// each run as soon as its bar is up.
class JobObserver : public standin::HostObserver {
public:
    JobObserver(const CheckSettings& settings, bool progress)
        : m_settings(settings), m_progress(progress) {}
    void Serve(CheckSink& sink, const std::function<void(char, std::string_view)>& send) {
        m_shown.emplace(m_settings, sink);
        m_send = &send;
    }
    void LogLineAdded(const standin::LogLine& line) override { m_shown->LogLineAdded(line); }
    void ProgressBarChanged(standin::ProgressBarProperty changed) override {
        if (changed == standin::ProgressBarProperty::Visible) {
            if (standin::ProgressBar().visible && g_jobCancelled.load()) {
                standin::PressCancel();
            }
        } else if (!m_progress || BarClock() - m_lastSent < std::chrono::milliseconds(100)) {
            // The bar changes twice per edge: without progress frames
            // nothing is looked at, and with them only the coarse clock,
            // until a frame is due.
            return;
        }
        if (m_progress && m_send) {
            // Only now: the view copies the bar's texts.
            const standin::ProgressBarView bar = standin::ProgressBar();
            (*m_send)(kProgressFrame,
                      bar.visible ? std::to_string(bar.value) + "/" + std::to_string(bar.maximum)
                                  : "");
            m_lastSent = BarClock();
        }
    }

private:
    const CheckSettings& m_settings;
    bool m_progress;
    std::optional<SinkObserver> m_shown;
    const std::function<void(char, std::string_view)>* m_send = nullptr;
    std::chrono::steady_clock::time_point m_lastSent{};
};

// The settings that the job's settings frame carries, as the job checks by
// them, its baseline read; none after saying why they make no sense or the
// baseline cannot be read.
std::optional<JobCheckSettings> JobSettingsOf(const std::string& bytes) {
    JobCheckSettings sent;
    try {
        sent = JobCheckSettingsOfBytes(bytes);
    } catch (const std::exception& error) {
        WriteErrorLine(stderr, error.what());
        return std::nullopt;
    }
    CheckSettings& settings = sent.check;
    // The run has as many jobs as processors.
    settings.readingThreads = 1;
    // A Ctrl-C reaches the weld of a job only through this.
    settings.duplicates.weldStopped = [] { return g_jobCancelled.load(); };
    if (sent.baseline && !(settings.baseline = ReadBaselineOrSay(*sent.baseline))) {
        return std::nullopt;
    }
    return sent;
}

// Sends the file's page views, then its outcome.
void SendOutcome(const FileOutcome& outcome,
                 const std::function<void(char, std::string_view)>& send) {
    for (std::size_t k = 0; k < outcome.objects.size(); ++k) {
        if (outcome.objects[k].pageView) {
            send(kPageViewFrame, PageViewBytes(k, outcome.objects[k]));
        }
    }
    send(kOutcomeFrame, FileOutcomeJson(outcome));
}

} // namespace

int RunAsJob() {
    CheckSettings settings;
    std::optional<JobObserver> observer;
    std::optional<std::wstring> plugin;
    auto begin = [&](const std::string& bytes) {
        std::optional<JobCheckSettings> sent = JobSettingsOf(bytes);
        if (!sent || !(plugin = LoadPluginFrom(ArgumentPath(sent->plugin)))) {
            return kFailure;
        }
        settings = std::move(sent->check);
        observer.emplace(settings, sent->progress);
        standin::SetObserver(&*observer);
        return 0;
    };
    auto check = [&](const std::string& file,
                     const std::function<void(char, std::string_view)>& send) {
        FrameSink sink(send);
        observer->Serve(sink, send);
        SendOutcome(CheckFile(file, settings, sink), send);
    };
    const int status = ServeJobs(begin, check, [] {
        g_jobCancelled.store(true);
        standin::PressCancel();
    });
    standin::SetObserver(nullptr);
    if (plugin) {
        standin::UnloadPlugin(*plugin);
    }
    return status;
}

} // namespace tessarin_host
