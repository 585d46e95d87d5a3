// Files checked in jobs: frames, the order of what comes back whatever the
// jobs' speed, jobs that crash or are killed, and cancelling.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "job_process.h"
#include "job_runner.h"
#include "plugin_location.h"

namespace {

using namespace tessarin_host;

TEST(JobFrameTest, FramesComeBackWhateverPiecesTheBytesArriveIn) {
    const std::string stream = FrameBytes(kReportTextFrame, "one\n") +
                               FrameBytes(kOutcomeFrame, "") +
                               FrameBytes(kErrorTextFrame, std::string("a\0b\n", 4)) +
                               FrameBytes(kProgressFrame, std::string(300, 'x'));
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        SCOPED_TRACE(piece);
        FrameReader reader;
        std::vector<JobFrame> frames;
        for (std::size_t k = 0; k < stream.size(); k += piece) {
            reader.Add(std::string_view(stream).substr(k, piece));
            while (std::optional<JobFrame> frame = reader.Next()) {
                frames.push_back(*frame);
            }
        }
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0].kind, kReportTextFrame);
        EXPECT_EQ(frames[0].bytes, "one\n");
        EXPECT_EQ(frames[1].bytes, "");
        EXPECT_EQ(frames[2].bytes, std::string("a\0b\n", 4));
        EXPECT_EQ(frames[3].bytes, std::string(300, 'x'));
    }
}

TEST(JobFrameTest, BytesThatAreNoFrameAreRefused) {
    for (const char* bytes : {"O\nabc", "Oxy\n", "garbage with no line end for many bytes",
                              "O123456789012345678901234\n"}) {
        SCOPED_TRACE(bytes);
        FrameReader reader;
        reader.Add(bytes);
        EXPECT_THROW(reader.Next(), std::runtime_error);
    }
}

// Built beside the tests.
std::filesystem::path FakeJob() {
    std::filesystem::path tests = RunningProgram(nullptr);
    return tests.parent_path() / ("fake_job" + tests.extension().string());
}

// The frames a fake job sends, by name.
std::string KindName(char kind) {
    switch (kind) {
    case kReportTextFrame:
        return "report";
    case kErrorTextFrame:
        return "error";
    case kOutcomeFrame:
        return "outcome";
    default:
        return std::string("unexpected ") + kind;
    }
}

// What the listener was told, one text an event: "<file>:<kind>:<bytes>" for
// a frame, "<file> lost: <how>" for a lost file.
struct Told {
    std::vector<std::string> events;
    std::vector<std::string> progress;
};

Told RunFakeJobs(const std::vector<std::string>& files, std::size_t jobs,
                 std::size_t* notStarted = nullptr, std::function<void(const Told&)> idle = nullptr,
                 const std::string& checkSettings = "") {
    Told told;
    JobListener listener;
    listener.frame = [&](std::size_t file, const JobFrame& frame) {
        told.events.push_back(std::to_string(file) + ":" + KindName(frame.kind) + ":" +
                              frame.bytes);
    };
    listener.lost = [&](std::size_t file, const std::string& how) {
        told.events.push_back(std::to_string(file) + " lost: " + how);
    };
    listener.progress = [&](std::size_t slot, std::size_t file, const std::string& bytes) {
        EXPECT_LT(slot, jobs);
        told.progress.push_back(std::to_string(file) + ":" + bytes);
    };
    if (idle) {
        listener.idle = [&] { idle(told); };
    }
    std::vector<JobFile> handed;
    for (const std::string& file : files) {
        handed.push_back({file, 100});
    }
    std::size_t left = RunJobs(handed, {FakeJob(), {}, checkSettings, jobs}, listener);
    if (notStarted) {
        *notStarted = left;
    }
    return told;
}

std::vector<std::string> Report(std::size_t index, const std::string& file) {
    const std::string at = std::to_string(index) + ":";
    return {at + "report:" + file + "\n", at + "error:" + file + "!\n", at + "outcome:" + file};
}

TEST(JobRunnerTest, ReportsComeInFileOrderWhateverTheJobsSpeed) {
    // The first files take longest, so later ones finish first.
    const std::vector<std::string> files = {"sleep 300", "sleep 200", "sleep 100", "sleep 0",
                                            "fast",      "sleep 50",  "fast too"};
    std::vector<std::string> expected;
    for (std::size_t k = 0; k < files.size(); ++k) {
        for (const std::string& event : Report(k, files[k])) {
            expected.push_back(event);
        }
    }
    for (std::size_t jobs : {1u, 3u, 8u}) {
        SCOPED_TRACE(jobs);
        Told told = RunFakeJobs(files, jobs);
        EXPECT_EQ(told.events, expected);
        EXPECT_EQ(told.progress.size(), files.size());
    }
}

TEST(JobRunnerTest, EveryJobIsSentTheSettingsBeforeItsFiles) {
    // Bytes of every value, and more than one read of the job takes.
    std::string settings(10000, 'x');
    for (int k = 0; k < 256; ++k) {
        settings[static_cast<std::size_t>(k)] = static_cast<char>(k);
    }
    const std::vector<std::string> files = {"settings a", "settings b", "settings c"};
    for (std::size_t jobs : {1u, 3u}) {
        SCOPED_TRACE(jobs);
        const Told told = RunFakeJobs(files, jobs, nullptr, nullptr, settings);
        ASSERT_EQ(told.events.size(), 9u);
        for (std::size_t k = 0; k < files.size(); ++k) {
            EXPECT_EQ(told.events[3 * k], std::to_string(k) + ":report:" + settings);
        }
    }
}

TEST(JobRunnerTest, AJobThatEndsLosesOnlyTheFileItHeld) {
    // Each way of ending, and how it is told. None is a report, whatever
    // its status: 1 is what a run gives for duplicates.
    const std::pair<const char*, const char*> endings[] = {
        {"crash here", "was killed by signal 6 (Aborted)"},
        {"exit now", "exited with status 3"},
        {"fail now", "exited with status 1"},
        {"garble it", "sent what is no report: sent bytes that are not a frame"},
        {"half a frame", "ended without a report"},
        {"orphan holding the output", "exited with status 5"},
#ifdef _WIN32
        {"overflow its stack", "ended with code 0xc00000fd"},
#elif defined(__SANITIZE_ADDRESS__)
        // The sanitizer tells the overflow and exits with status 1.
        {"overflow its stack", "exited with status 1"},
#else
        {"overflow its stack", "was killed by signal 11 (Segmentation fault)"},
#endif
    };
    std::vector<std::string> files;
    std::vector<std::string> expected;
    for (const auto& [file, how] : endings) {
        const std::string good = "good before " + std::string(file);
        for (const std::string& event : Report(files.size(), good)) {
            expected.push_back(event);
        }
        files.push_back(good);
        expected.push_back(std::to_string(files.size()) + ":report:" + file + "\n");
        expected.push_back(std::to_string(files.size()) + " lost: " + how);
        files.push_back(file);
    }
#ifdef _WIN32
    // Windows ends an aborted program with status 3.
    expected[4] = "1 lost: exited with status 3";
#endif
    for (std::size_t jobs : {1u, 2u, 3u}) {
        SCOPED_TRACE(jobs);
        EXPECT_EQ(RunFakeJobs(files, jobs).events, expected);
    }
}

TEST(JobRunnerTest, CancellingEndsTheRunningFilesAndBeginsNoOther) {
    // The jobs hold the files after the waiting ones, unbegun: none of them
    // is checked, and each is counted.
    std::vector<std::string> files = {"wait a", "wait b", "fast"};
    for (int k = 0; k < 20; ++k) {
        files.push_back("never " + std::to_string(k));
    }
    std::size_t notChecked = 0;
    bool cancelled = false;
    // Once both jobs wait: they never finish their files uncancelled.
    Told told = RunFakeJobs(files, 2, &notChecked, [&](const Told& sofar) {
        if (!cancelled && sofar.progress.size() == 2) {
            cancelled = true;
            CancelJobs();
        }
    });
    std::vector<std::string> expected = {
        "0:report:wait a\n", "0:report:cancelled\n", "0:error:wait a!\n", "0:outcome:wait a",
        "1:report:wait b\n", "1:report:cancelled\n", "1:error:wait b!\n", "1:outcome:wait b"};
    EXPECT_EQ(told.events, expected);
    EXPECT_EQ(notChecked, files.size() - 2);
}

TEST(JobRunnerTest, FilesHandedAndNotYetToldStayBounded) {
    // The first file is held until the run is cancelled, with the files
    // handed to its job after it; the other job checks what it is given at
    // once, but only while the files handed and not yet told are fewer than
    // 2 * kHeldFiles a job.
    const std::size_t bound = 2 * kHeldFiles * 2;
    std::vector<std::string> files = {"wait first"};
    for (std::size_t k = 0; k < 2 * bound; ++k) {
        files.push_back("fast " + std::to_string(k));
    }
    std::size_t notChecked = 0;
    int quietRounds = 0;
    // The first file's job holds kHeldFiles of them, checked when the
    // cancel has come: the first only.
    const std::size_t checked = 1 + bound - kHeldFiles;
    Told told = RunFakeJobs(files, 2, &notChecked, [&](const Told& sofar) {
        // Once the other job has checked its files (and the first one sent
        // that it waits), and then nothing has come for a while, nothing
        // more will.
        if (sofar.progress.size() >= checked && ++quietRounds == 3) {
            CancelJobs();
        }
    });
    EXPECT_EQ(notChecked, files.size() - checked);
    // The waiting file's progress frames: one as it waits, one as it ends.
    EXPECT_EQ(told.progress.size(), checked + 1);
    EXPECT_EQ(told.events.size(), 4u + 3 * (checked - 1));
}

TEST(JobRunnerTest, JobsStartOnlyForWorkThatPaysForThem) {
    const JobFile small{"quad.obj", 200};
    const JobFile large{"grid.obj", 600 << 10};
    struct WorkCase {
        std::vector<JobFile> files;
        std::size_t most;
        std::size_t jobs;
    };
    const WorkCase cases[] = {
        {{}, 4, 0},
        {std::vector<JobFile>(10, small), 4, 0},
        {std::vector<JobFile>(100, small), 4, 0},
        {std::vector<JobFile>(300, small), 4, 2},
        {std::vector<JobFile>(50000, small), 4, 4},
        {std::vector<JobFile>(50000, small), 15, 15},
        {{large}, 4, 0},
        {{large, large}, 4, 1},
        {std::vector<JobFile>(4, large), 4, 2},
        {std::vector<JobFile>(1000, large), 15, 15},
    };
    for (const WorkCase& work : cases) {
        SCOPED_TRACE(std::to_string(work.files.size()) + " files");
        EXPECT_EQ(JobsThatPay(work.files, work.most), work.jobs);
    }
}

TEST(JobRunnerTest, AProgramThatCannotBeStartedIsAnError) {
    JobListener listener;
    listener.frame = [](std::size_t, const JobFrame&) {};
    listener.lost = [](std::size_t, const std::string&) {};
    EXPECT_THROW(RunJobs({{"a", 1}}, {"/nonexistent/program", {}, "", 2}, listener),
                 std::runtime_error);
}

} // namespace
