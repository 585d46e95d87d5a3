// The built program, run as a user runs it: on the bundled examples, on
// several files at once, with each option, on malformed files, and
// interrupted.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

// Starts the built program as a child process and compares its exit status, its two streams and
// the files it writes with stored reports or expected values spelled out here. Most tests go
// through Run, which spawns the program with its descriptors redirected, waits under a watchdog
// and returns a Finished; the JSON lines or the data of the HTML page are then parsed out of that.
// The tests that send Ctrl-C spawn the program themselves, because they must act while it is still
// running. The tests share the current folder and an environment variable, which SetUp sets before
// each test, and a scratch folder named after the test.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Holds copies of what the run wrote, not paths. The next Run of the same test truncates the same
// two files, so an earlier Finished stays valid beside a later one.
struct Finished {
    int status; // the exit status; 128 + the signal that ended it
    std::string output;
    std::string errors;
};

// Reads in binary mode, so that comparisons are byte for byte. Nothing here reports a failed open:
// a file that is not there reads as an empty string, the same as an empty file, so tests that must
// tell the two apart ask fs::exists or FilesIn.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file before a following Run starts the program. The length
// comes from the string, so NUL bytes are written like others.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Folds both ways of ending into one number, as a shell does in $?. An exit with 2 gives 2; an end
// by SIGINT, signal 2, gives 128 + 2 = 130. WEXITSTATUS may be read only when WIFEXITED holds,
// hence the test first.
int StatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Far longer than any run here takes: a run still going then waits for
// something that will never come.
constexpr std::chrono::seconds kHungAfter{120};

// Waits for the process `pid` to end; kills it, as a failure, once it has
// run kHungAfter. Its wait status.
int WaitUnlessHung(pid_t pid) {
    // This thread blocks in waitpid while a second one keeps the time. The mutex guards `done`,
    // which both threads use; `hung` needs no lock for its last reading, because that comes after
    // the join.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool hung = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before the first wait as well as after each wake-up. So a
        // process that ended before this thread got the lock is noticed at once, and a spurious
        // wake-up does not end the wait early. The result is false only when the time ran out with
        // `done` still false.
        if (!ended.wait_for(lock, kHungAfter, [&] { return done; })) {
            hung = true;
            // SIGKILL cannot be caught or ignored, so it also frees the waitpid in the other
            // thread, which would otherwise block for as long as the program hangs.
            kill(pid, SIGKILL);
        }
    });
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);
    {
        // Set under the lock, so that the change cannot fall between the watchdog's look at the
        // predicate and its going to sleep. Without the lock the notification could be lost, and
        // the join would then last the full 120 seconds.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ended.notify_one();
    // The thread captured this function's locals by reference, so it has to be finished before
    // they go out of scope, and before `hung` is read below.
    watchdog.join();
    // A non-fatal expectation: the caller still gets a wait status. For a killed run StatusOf
    // makes it 128 + 9 = 137, so the caller's own check of the status fails as well.
    EXPECT_FALSE(hung) << "the program was still running after " << kHungAfter.count()
                       << " s, and was killed";
    return waitStatus;
}

class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        // The examples' reports name them as examples/<file>.
        fs::current_path(TESSARIN_SOURCE_DIR);
        // A folder for each test by its name, so that tests of this fixture run at the same time
        // in separate processes do not write over each other's files.
        scratch = fs::path(testing::TempDir()) /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        // Cleared before the test rather than after it. Leftovers of an earlier run would be
        // counted by FilesIn, and welded copies already there would be refused without --force;
        // what the present run leaves stays on disk to be looked at when a test fails.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        // Files as small as these are otherwise checked in the program
        // itself, whatever -j says.
        setenv("TESSARIN_JOBS_FOR_ANY_WORK", "1", 1);
    }

    // Where the program's standard output goes.
    enum class Output {
        File,       // a file, which Finished::output holds afterwards
        FullDevice, // /dev/full, where every write fails for want of space
        Closed,     // nowhere: the program starts with it closed
        ClosedPipe, // a pipe whose reader has gone, as after "| head"
    };

    // Runs the program with these arguments and no standard input, as a
    // shell starts it: with every signal's default action.
    Finished Run(const std::vector<std::string>& arguments, Output to = Output::File) {
        // Owns the strings that argv points into, so it must not grow or change once argv is being
        // filled. Its first element serves both as argv[0] and as the path of the program to
        // start.
        std::vector<std::string> command = {TESSARIN_HOST_PATH};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : command) {
            argv.push_back(argument.data());
        }
        // posix_spawn finds the end of the argument list by this null pointer; no count is passed.
        argv.push_back(nullptr);
        // The same two files for each Run within a test. They are opened with O_TRUNC, so a
        // shorter output leaves no tail of a longer one before it.
        const fs::path output = scratch / "stdout";
        const fs::path errors = scratch / "stderr";
        int pipeEnds[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The file actions are carried out in the child, in the order in which they are added
        // here. Standard input is /dev/null, so a read from it meets the end of the file at once
        // instead of waiting on the terminal of whoever runs the tests.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        switch (to) {
        case Output::File:
            posix_spawn_file_actions_addopen(&actions, 1, output.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            break;
        case Output::FullDevice:
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
            break;
        case Output::Closed:
            // Standard error is opened further down although descriptor 1 is free by then. That
            // action places the file on descriptor 2 and leaves no copy on 1, so the program still
            // starts with standard output closed.
            posix_spawn_file_actions_addclose(&actions, 1);
            break;
        case Output::ClosedPipe:
            EXPECT_EQ(pipe(pipeEnds), 0);
            // The reading end goes before the program starts, so the child does not inherit it and
            // no process has the pipe open for reading. The program's first write to it then
            // raises SIGPIPE, or fails with EPIPE if that signal is ignored.
            close(pipeEnds[0]);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
            // After the dup2 the child would hold the writing end twice. This drops the spare one,
            // so that the program starts with standard output as its one descriptor of the pipe.
            posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
            break;
        }
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all;
        // Signals ignored in this process stay ignored through an exec. If the test runner ignored
        // SIGPIPE, for instance, the program would see a failed write rather than be ended by the
        // signal, and AClosedPipeEndsTheProgramQuietly would fail. Putting the whole set back to
        // default makes a run independent of how the tests were started.
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid;
        // Takes argv[0] as a path and does not search PATH. Passing environ hands on the
        // environment as it is now, including the variable that SetUp sets to have even small
        // files checked in jobs.
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // Still -1 unless the pipe case made a pipe. The child has its own copy by now, so the one
        // in this process is given back.
        if (pipeEnds[1] >= 0) {
            close(pipeEnds[1]);
        }
        const int waitStatus = WaitUnlessHung(pid);
        // The files are read only after the wait, when the program has written all it will. For
        // the other kinds of output the file "stdout" is not opened by this run and may still hold
        // the text of an earlier one, so the output is given as empty instead of being read.
        return {StatusOf(waitStatus), to == Output::File ? ReadFile(output) : "", ReadFile(errors)};
    }

    // Each line of the output as JSON, its "seconds" checked and taken out,
    // since they differ from run to run.
    static std::vector<json> JsonLines(const std::string& text) {
        // Keeps the order of the lines, on which the callers rely when they index the records.
        // Empty text gives no records, so callers check the size before they index. A line that is
        // not valid JSON makes json::parse throw, which fails the test.
        std::vector<json> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            json object = json::parse(line);
            // Indexing a non-const json object adds an absent key with the value null. A record
            // without "seconds" therefore fails this check, and the get<double>() below then
            // throws.
            EXPECT_TRUE(object["seconds"]["read"].is_number());
            EXPECT_TRUE(object["seconds"]["command"].is_number());
            EXPECT_GE(object["seconds"]["read"].get<double>(), 0);
            EXPECT_GE(object["seconds"]["command"].get<double>(), 0);
            // With the times gone, a whole record can be compared with a stored one by ==, which
            // ignores the order of the keys and the spacing of the text.
            object.erase("seconds");
            lines.push_back(object);
        }
        return lines;
    }

    // An OBJ file of two quads side by side, not welded along their shared
    // edge: the right one starts `gap` to the right of the left one's edge.
    fs::path SeamWithGap(const std::string& name, double gap) {
        // With a gap of 0.01 the left quad ends at x = 1 and the right one starts at x = 1.01; the
        // right one still ends at x = 2, so it gets narrower rather than moving. The stream writes
        // six significant digits, so a gap much below 0.00001 would be rounded away and the seam
        // would be exact. The two edges in question are 2-3 of the first face and 5-8 of the
        // second.
        std::ostringstream text;
        text << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
             << "v " << 1 + gap << " 0 0\nv 2 0 0\nv 2 1 0\nv " << 1 + gap << " 1 0\n"
             << "f 1 2 3 4\nf 5 6 7 8\n";
        fs::path path = scratch / name;
        WriteFile(path, text.str());
        return path;
    }

    fs::path scratch;
};

// Each entry needs its stored reports, as named by ReportOf. Several tests below also depend on
// what the whole list yields: 14 JSON records, the names of the overlays and of the welded copies,
// and the 14 files that JobsWriteWhatOneRunWrites counts. A new example means going through those
// numbers too.
const char* const kExamples[] = {
    "clean_cube.obj", "split_seam.obj",  "opposite_seam.obj",  "split_diagonal.off",
    "two_parts.obj",  "seam_strip.ply",  "nearly_closed.stl",  "hinge.gltf",
    "crate.glb",      "lamina_face.obj", "isolated_touch.obj", "zero_length_edge.obj"};

// For "split_seam.obj" and ".txt" this gives examples/split_seam.report.txt. The example's own
// extension is dropped, so two examples may not differ in their extension alone: they would share
// one report.
fs::path ReportOf(const std::string& example, const char* extension) {
    return fs::path("examples") / (fs::path(example).stem().string() + ".report" + extension);
}

// The expectations in the loop are non-fatal, so one failing example does not hide the others, and
// the trace puts the name of the example into each failure message. The paths are relative because
// the stored reports contain them in that form.
TEST_F(EndToEndTest, EachExampleGivesItsReport) {
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        Finished run = Run({"examples/" + std::string(example)});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, ReadFile(ReportOf(example, ".txt")));
        // The host's log, line by line with severities; no progress bar, as
        // the error stream is no terminal.
        EXPECT_EQ(run.errors.rfind("verbose: Tessarin_Execute called\ninfo: Tessarin :: "
                                   "BuildEdgeList : ",
                                   0),
                  0u)
            << run.errors;
        // A carriage return is how the bar goes back to redraw its line, which
        // TheProgressBarIsDrawnOnATerminalUnlessTurnedOff looks for on a terminal. Its absence
        // here shows that the bar stayed off.
        EXPECT_EQ(run.errors.find('\r'), std::string::npos);
    }
}

TEST_F(EndToEndTest, EachExampleGivesItsReportAsJson) {
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        Finished run = Run({"--json", "examples/" + std::string(example)});
        EXPECT_EQ(run.status, 0);
        // In JSON mode the error stream must be empty: even the log lines that a text run writes
        // there are not expected.
        EXPECT_EQ(run.errors, "");
        std::vector<json> expected;
        std::istringstream in(ReadFile(ReportOf(example, ".jsonl")));
        for (std::string line; std::getline(in, line);) {
            expected.push_back(json::parse(line));
        }
        // JsonLines strips "seconds" from the program's records, while the stored ones are
        // compared as they are. A stored record therefore has to be saved without "seconds".
        EXPECT_EQ(JsonLines(run.output), expected);
    }
}

// The command's own report is what `--checks duplicate-edges` leaves: each
// example's stored report without the lines of the program's findings, and
// its record without "findings".
TEST_F(EndToEndTest, ChecksOfDuplicateEdgesAloneGiveTheCommandsReportAsItWas) {
    for (const char* example : kExamples) {
        SCOPED_TRACE(example);
        std::string expected;
        std::istringstream stored(ReadFile(ReportOf(example, ".txt")));
        for (std::string line; std::getline(stored, line);) {
            // rfind with position 0 looks at the very start of the string and nowhere else, so
            // comparing the result with 0 is a test for a prefix. The same idiom is used for
            // messages further down.
            const bool finding = line.rfind("Reversed copies: ", 0) == 0 ||
                                 line.rfind("Doubled faces: ", 0) == 0 ||
                                 line.rfind("Unwelded vertices: ", 0) == 0 ||
                                 line.rfind("Zero-length edges: ", 0) == 0;
            if (!finding) {
                // getline removed the line end, so it is put back. This takes for granted that the
                // stored report ends with a line end, since the comparison below is exact.
                expected += line + "\n";
            }
        }
        Finished text = Run({"--checks", "duplicate-edges", "examples/" + std::string(example)});
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(text.output, expected);

        Finished lines =
            Run({"--json", "--checks", "duplicate-edges", "examples/" + std::string(example)});
        std::istringstream in(ReadFile(ReportOf(example, ".jsonl")));
        std::vector<json> records;
        for (std::string line; std::getline(in, line);) {
            json record = json::parse(line);
            // Makes sure that there is something to take out. Without this check the comparison
            // would also pass if the stored records had lost their findings, and would then say
            // nothing about --checks.
            EXPECT_TRUE(record.contains("findings"));
            record.erase("findings");
            records.push_back(record);
        }
        EXPECT_EQ(JsonLines(lines.output), records);
    }
}

TEST_F(EndToEndTest, SeveralFilesAndObjectsInOneCallAreReportedInOrder) {
    Finished text =
        Run({"examples/clean_cube.obj", "examples/two_parts.obj", "examples/split_seam.obj"});
    EXPECT_EQ(text.status, 0);
    // One empty line stands between the reports of two files and none follows the last, so the
    // expected text is the stored reports joined by a single line end.
    EXPECT_EQ(text.output, ReadFile(ReportOf("clean_cube.obj", ".txt")) + "\n" +
                               ReadFile(ReportOf("two_parts.obj", ".txt")) + "\n" +
                               ReadFile(ReportOf("split_seam.obj", ".txt")));

    Finished lines = Run(
        {"--json", "examples/clean_cube.obj", "examples/two_parts.obj", "examples/split_seam.obj"});
    std::vector<json> objects = JsonLines(lines.output);
    // Three files but four records, because two_parts.obj holds two objects and each object has a
    // record of its own. This is an ASSERT because the records are indexed below.
    ASSERT_EQ(objects.size(), 4u);
    const char* fullNames[] = {"clean_cube", "two_parts.panel", "two_parts.split_strip",
                               "split_seam"};
    for (std::size_t k = 0; k < objects.size(); ++k) {
        EXPECT_EQ(objects[k]["fullName"], fullNames[k]);
    }
    // The edge numbers belong to the object, not to the run: the last record has the same 1, 4,
    // 10, 13 that split_seam.obj gives when it is checked alone.
    EXPECT_EQ(objects[2]["selectedEdges"], json::array({1, 7}));
    EXPECT_EQ(objects[3]["selectedEdges"], json::array({1, 4, 10, 13}));
}

// The crate's numbers fit a box whose six sides have four vertices and five edges each, the
// diagonal included. Unjoined, that is 6 x 5 = 30 edges. Joined, 24 vertices become 8, which is 16
// fewer, and 12 box edges with 6 diagonals make 18. nearly_closed.stl keeps its duplicates either
// way, since joining takes only one vertex there and leaves 6 edges.
TEST_F(EndToEndTest, VerticesOfOnePlaceAreJoinedInStlAndGltfUnlessAskedNotTo) {
    struct JoinCase {
        std::vector<std::string> arguments;
        int edges;
        std::size_t joined;
        std::vector<int> selected;
    };
    const JoinCase cases[] = {
        {{"examples/nearly_closed.stl"}, 6, 1, {2, 3}},
        {{"--no-join", "examples/nearly_closed.stl"}, 6, 0, {2, 3}},
        {{"examples/crate.glb"}, 18, 16, {}},
        // Each side of the crate has vertices of its own: every side's
        // edges lie on those of its neighbours.
        {{"--no-join", "examples/crate.glb"}, 30, 0, {1, 2, 3, 8, 11, 12, 13, 18, 21, 22, 23, 28}},
        // OBJ says which corners share a vertex: nothing is joined.
        {{"examples/split_seam.obj"}, 14, 0, {1, 4, 10, 13}},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "--json");
        std::vector<json> objects = JsonLines(Run(arguments).output);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]["edges"], c.edges);
        EXPECT_EQ(objects[0]["joinedVertices"], c.joined);
        EXPECT_EQ(objects[0]["selectedEdges"], json(c.selected));
    }
    // The literal has to be exactly as long as the piece cut out: 40 characters here and 58 below.
    // Whoever changes the wording has to change the count with it.
    EXPECT_EQ(Run({"--no-join", "examples/crate.glb"}).output.substr(0, 40),
              "examples/crate.glb: crate.crate (30 edge");
    EXPECT_EQ(Run({"examples/crate.glb"}).output.substr(0, 58),
              "examples/crate.glb: crate.crate (18 edges, 16 vertices joi");
}

// The seam is 0.01 wide, so thresholds of 0.05 and 0.011 match it and 0.001 does not; the first
// case shows that the default does not match it either. The 0.011 case also covers the form with
// an equals sign. The object is called "nearly" after the file, which has no "o" line.
TEST_F(EndToEndTest, TheThresholdIsTheCommandsArgument) {
    const std::string nearly = SeamWithGap("nearly.obj", 0.01).string();
    struct ThresholdCase {
        std::vector<std::string> arguments;
        const char* report;
    };
    const ThresholdCase cases[] = {
        {{"--json", nearly}, "Checking object : nearly\n\nNo duplicate edges found."},
        {{"--json", "--threshold", "0.05", nearly},
         "Checking object : nearly\n\nFound : 1 duplicate edge[s]."},
        {{"--json", "--threshold=0.011", nearly},
         "Checking object : nearly\n\nFound : 1 duplicate edge[s]."},
        {{"--json", "--threshold", "0.001", nearly},
         "Checking object : nearly\n\nNo duplicate edges found."},
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        Finished run = Run(c.arguments);
        EXPECT_EQ(run.status, 0);
        std::vector<json> objects = JsonLines(run.output);
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]["messageBox"]["text"], c.report);
    }
}

// The rules behind the table: 0 when all went well, 1 when --check is given and something was
// found, 2 for a usage error or a file that could not be read. Without --check, findings leave the
// status at 0. A 2 outweighs a 1, and is given with or without --check.
TEST_F(EndToEndTest, TheExitStatusSaysWhatWasFound) {
    struct StatusCase {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    };
    const std::string clean = "examples/clean_cube.obj";
    const std::string seam = "examples/split_seam.obj";
    // No test step creates this file. The path serves both as a mesh that cannot be opened and as
    // a plug-in that cannot be loaded.
    const std::string missing = (scratch / "missing.obj").string();
    const StatusCase cases[] = {
        {"clean", {clean}, 0},
        {"clean, checked", {"--check", clean}, 0},
        {"duplicates, not checked", {seam}, 0},
        {"duplicates, checked", {"--check", clean, seam}, 1},
        {"opposite directions are no duplicates",
         {"--check", "--checks", "duplicate-edges", "examples/opposite_seam.obj"},
         0},
        {"opposite directions are reversed copies", {"--check", "examples/opposite_seam.obj"}, 1},
        {"a lamina face fails the check alone", {"--check", "examples/lamina_face.obj"}, 1},
        {"a job's findings reach the check",
         {"-j", "2", "--check", clean, "examples/lamina_face.obj"},
         1},
        {"a check that is not known", {"--checks", "duplicate-edges,twisted-faces", clean}, 2},
        {"a bad file outweighs duplicates", {"--check", seam, missing}, 2},
        {"a bad file, not checked", {missing, clean}, 2},
        {"no file", {}, 2},
        {"an unknown option", {"--fast", clean}, 2},
        {"a threshold that is not a number", {"--threshold", "abc", clean}, 2},
        {"a threshold of zero, which nothing can be within", {"--threshold", "0", clean}, 2},
        {"an empty plug-in path", {"--plugin=", clean}, 2},
        {"a threshold without its value", {clean, "--threshold"}, 2},
        {"a plug-in that is not there", {"--plugin", missing, clean}, 2},
        {"the help", {"--help"}, 0},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        Finished run = Run(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // A status of 2 has to come with some explanation on the error stream.
        // AUsageErrorSaysWhatIsWrong and the tests of malformed files check the wording itself.
        if (c.status == 2) {
            EXPECT_NE(run.errors, "");
        }
    }
}

TEST_F(EndToEndTest, AUsageErrorSaysWhatIsWrong) {
    EXPECT_EQ(Run({"--threshold", "abc", "examples/clean_cube.obj"}).errors,
              "tessarin-host: --threshold: \"abc\" is not a number\n"
              "Run tessarin-host --help for the options.\n");
    // A difference must be strictly below the threshold, and no absolute difference is below 0. So
    // 0, -0 and the negative values, -inf among them, share this message, while +inf gets one of
    // its own because there the opposite holds.
    const std::string notPositive =
        " is not a positive number: edges match where they differ by strictly less than the "
        "threshold, so no edge would match";
    // The bounds are about the smallest and the largest positive double. 1e-400 would round to 0
    // and 1e309 to infinity, and each is reported as the number that was typed, not as what it
    // would have become.
    const std::string outOfRange =
        " is out of range: a threshold lies between about 5e-324 and 1.8e308";
    // The lower bound depends on the option: --jobs and --fail-on start at 1, while
    // --max-locations accepts 0. The upper bound is 1000000000 for all three, so 1000000001 is the
    // first number refused above it.
    const auto notACount = [](int lowest) {
        return " is not a whole number from " + std::to_string(lowest) + " to 1000000000";
    };
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--threshold", "nan"}, "--threshold: \"nan\" is not a number"},
        {{"--threshold", "0"}, "--threshold: \"0\"" + notPositive},
        {{"--threshold", "-0"}, "--threshold: \"-0\"" + notPositive},
        {{"--threshold", "-1"}, "--threshold: \"-1\"" + notPositive},
        {{"--threshold=-inf"}, "--threshold: \"-inf\"" + notPositive},
        {{"--threshold", "1e309"}, "--threshold: \"1e309\"" + outOfRange},
        {{"--threshold", "1e-400"}, "--threshold: \"1e-400\"" + outOfRange},
        // The next argument is not taken for the value that is missing.
        {{"--threshold=", "0.5"}, "--threshold: the value is empty"},
        {{"--plugin=", "build/Tessarin.so"}, "--plugin: the value is empty"},
        {{"--plugin", ""}, "--plugin: the value is empty"},
        {{"--threshold", "inf"},
         "--threshold: \"inf\" is not a finite number: every edge would "
         "match every other"},
        {{"--threshold-rel", "inf"},
         "--threshold-rel: \"inf\" is not a finite number: every "
         "edge would match every other"},
        // Counts: said in a few digits, and never a negative or huge number
        // taken for another.
        {{"-j", "0"}, "--jobs: \"0\"" + notACount(1)},
        {{"-j", "-1"}, "--jobs: \"-1\"" + notACount(1)},
        {{"--jobs", "1.5"}, "--jobs: \"1.5\"" + notACount(1)},
        {{"--fail-on", "0"}, "--fail-on: \"0\"" + notACount(1)},
        {{"--max-locations", "-1"}, "--max-locations: \"-1\"" + notACount(0)},
        {{"--max-locations", "99999999999999999999"},
         "--max-locations: \"99999999999999999999\"" + notACount(0)},
        {{"--max-locations", "1000000001"}, "--max-locations: \"1000000001\"" + notACount(0)},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments[0]);
        std::vector<std::string> command = arguments;
        // A good mesh file follows the options, so that the faulty option is the one thing wrong
        // with the command. The empty output then shows that the file was not checked before the
        // options were.
        command.push_back("examples/clean_cube.obj");
        Finished run = Run(command);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors,
                  "tessarin-host: " + message + "\nRun tessarin-host --help for the options.\n");
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(Run({}).errors,
              "tessarin-host: no mesh file given\nRun tessarin-host --help for the options.\n");
    const std::string missing = (scratch / "none.so").string();
    Finished run = Run({"--plugin", missing, "examples/clean_cube.obj"});
    // Only the beginning is compared, up to the colon after the path. What follows is the reason
    // for the failure, whose words are left open.
    EXPECT_EQ(run.errors.rfind("error: cannot load plug-in " + missing + ": ", 0), 0u)
        << run.errors;
    EXPECT_EQ(run.output, "");
}

// A file named "bad\x1b[2Jclear.obj" cleared the screen in an error line,
// one holding "\x1b]0;...\x07" set the window title, and a newline in a
// name forged a line of the report.
TEST_F(EndToEndTest, FileNamesNeitherDriveTheTerminalNorForgeALine) {
    // Read before any name is built, since each odd name is to hold this ordinary mesh. It has
    // duplicates, so its report has lines to print beside the name.
    const std::string seam = ReadFile("examples/split_seam.obj");
    const fs::path clear = scratch / "bad\x1b[2Jclear.obj";
    const fs::path title = scratch / "title\x1b]0;pwned\x07.obj";
    const fs::path forged = scratch / "two\nforged: no duplicate edges.obj";
    // The bytes C2 9B are U+009B in UTF-8, a single character that some terminals take for ESC
    // followed by "[". The literal is split in two because a hex escape takes in as many hex
    // digits as follow: "\x9B2J" would be read with the 2 as part of the number.
    const fs::path secondSet = scratch / "csi\xC2\x9B"
                                         "2J.obj";
    const fs::path empty = scratch / "empty\x1b[1m";
    WriteFile(clear, seam);
    WriteFile(title, "v 0 0 0\nf 1 2 3\n");
    WriteFile(forged, seam);
    WriteFile(secondSet, seam);
    fs::create_directories(empty);
    const std::string files[] = {clear.string(), title.string(), forged.string(),
                                 secondSet.string(), empty.string()};
    // Takes its list by value and returns it with the five odd names at the end, so that each case
    // can put its own options in front.
    auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), std::begin(files), std::end(files));
        return arguments;
    };
    // Lies inside a folder that does not exist, so whatever is to be read from it or written to it
    // fails, and the message about that has to name the path.
    const std::string unmade = (scratch / "none\x1b[2J" / "out").string();
    struct NameCase {
        const char* name;
        std::vector<std::string> arguments;
    };
    const NameCase cases[] = {
        {"the text report", with({})},
        {"--quiet", with({"--quiet"})},
        {"jobs", with({"-j", "2"})},
        {"jobs and --quiet", with({"-j", "2", "--quiet"})},
        {"welded copies and overlays", with({"--fix", (scratch / "fixed").string(), "--overlay",
                                             (scratch / "overlays").string()})},
        {"a file that is not there", {(scratch / "gone\x1b[2J.obj").string()}},
        {"a name that is no mesh file", {(scratch / "bell\x07").string()}},
        {"a file list that is not there", {"--files-from", unmade}},
        {"an output that cannot be made", with({"--format", "sarif", "--output", unmade})},
        {"a page that cannot be written", with({"--html", unmade})},
        {"a summary that cannot be written", with({"--summary-json", unmade})},
        {"a plug-in that is not there", with({"--plugin", unmade})},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Finished run = Run(c.arguments);
        // Both streams are searched for the raw forms: the bytes ESC and BEL, the two bytes of
        // U+009B, and a line that begins with "forged". An escaped name keeps its letters, so
        // "forged" may still appear, but not at the start of a line.
        for (const std::string& text : {run.output, run.errors}) {
            EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
            EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos) << text;
            EXPECT_EQ(text.find("\nforged"), std::string::npos) << text;
        }
        // The escaped form must be there. Otherwise a program that left the names out altogether
        // would pass the three checks above.
        EXPECT_NE((run.output + run.errors).find("\\x"), std::string::npos)
            << run.output << run.errors;
    }
    Finished run = Run(with({"--quiet"}));
    EXPECT_NE(run.output.find((scratch / "two\\nforged: no duplicate edges.obj").string() + ": "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("csi\\u009b2J.obj: "), std::string::npos) << run.output;
    EXPECT_NE(run.errors.find("title\\x1b]0;pwned\\x07.obj: line 2: "), std::string::npos)
        << run.errors;
}

// A name that is not UTF-8 became U+FFFD in JSON, which names no file.
TEST_F(EndToEndTest, ANameThatIsNotUtf8KeepsItsBytesInJson) {
    const std::string seam = ReadFile("examples/split_seam.obj");
    // The single byte E9 is an e with an acute accent in Latin-1 but is not valid UTF-8 in this
    // place. C3 A9 below is the same letter in UTF-8, so the two names look alike and differ in
    // their bytes.
    WriteFile(scratch / "caf\xE9.obj", seam);
    WriteFile(scratch / "caf\xC3\xA9.obj", seam);
    // With two jobs the record takes another way to the output than with one, and the name has to
    // come through both alike.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        // The names are then given bare, and "file" can be compared without a folder in front of
        // it. The program is still started by TESSARIN_HOST_PATH, which therefore has to be an
        // absolute path.
        fs::current_path(scratch);
        Finished run = Run({"--json", "-j", jobs, "caf\xE9.obj", "caf\xC3\xA9.obj"});
        // Put back before the ASSERT below, which would leave the test at once and with it the
        // folder changed.
        fs::current_path(TESSARIN_SOURCE_DIR);
        std::vector<json> lines = JsonLines(run.output);
        ASSERT_EQ(lines.size(), 2u) << run.output;
        // EF BF BD is U+FFFD in UTF-8, the replacement character. A JSON string cannot carry the
        // raw byte, so "file" is fit for display, while "fileBytes" keeps the byte as %E9 and lets
        // a reader find the file again.
        EXPECT_EQ(lines[0]["file"], "caf\xEF\xBF\xBD.obj");
        EXPECT_EQ(lines[0]["fileBytes"], "caf%E9.obj");
        EXPECT_EQ(lines[1]["file"], "caf\xC3\xA9.obj");
        // The extra key appears only when "file" does not already give the name exactly.
        EXPECT_FALSE(lines[1].contains("fileBytes"));
    }
}

// The docs' shard recipe listed the tree with find -L, which lists the
// files behind a folder link twice where the walk checks them once.
TEST_F(EndToEndTest, TheFileListIsWhatTheWalkChecks) {
    // The tree holds one mesh reachable by two paths, a text file that is to be left out, and a
    // link to nothing. The target "real" of the folder link is resolved from where the link lies,
    // not from the current folder.
    fs::create_directories(scratch / "tree/real");
    WriteFile(scratch / "tree/real/a.obj", ReadFile("examples/split_seam.obj"));
    WriteFile(scratch / "tree/real/notes.txt", "not a mesh");
    fs::create_directory_symlink("real", scratch / "tree/link");
    fs::create_symlink("gone.obj", scratch / "tree/dangling.obj");
    const std::string tree = (scratch / "tree").string();
    // The tree is named twice on purpose: a folder given again must not list its files again.
    Finished list = Run({"--list-files", tree, tree});
    EXPECT_EQ(list.status, 0) << list.errors;
    // a.obj once, through whichever way the walk entered its folder first.
    EXPECT_TRUE(list.output == tree + "/dangling.obj\n" + tree + "/link/a.obj\n" ||
                list.output == tree + "/dangling.obj\n" + tree + "/real/a.obj\n")
        << list.output;
    WriteFile(scratch / "files.txt", list.output);
    Finished fromList = Run({"--json", "--files-from", (scratch / "files.txt").string()});
    Finished walked = Run({"--json", tree});
    // The two statuses are compared with each other and not with a fixed number. The dangling link
    // is in the list, so both runs have to deal with a file that cannot be opened, and they must
    // do it in the same way.
    EXPECT_EQ(fromList.status, walked.status);
    EXPECT_EQ(JsonLines(fromList.output), JsonLines(walked.output));

    // Listed as it is for --files-from; but a line end cannot be listed.
    const fs::path escape = scratch / "tree/real/e\x1b[2J.obj";
    WriteFile(escape, "");
    WriteFile(scratch / "tree/real/two\nlines.obj", "");
    Finished odd = Run({"--list-files", (scratch / "tree/real").string()});
    EXPECT_EQ(odd.status, 2);
    // The escape byte is expected raw here, unlike in reports and messages. The output is meant to
    // be read back as paths, and an escaped path would name no file. The error line about the
    // other name does use the escaped form.
    EXPECT_NE(odd.output.find(escape.string() + "\n"), std::string::npos) << odd.output;
    // Looks for the second half of the name, which would stand as a line of its own, and as a
    // wrong path, had the name been written out.
    EXPECT_EQ(odd.output.find("lines.obj"), std::string::npos) << odd.output;
    EXPECT_NE(odd.errors.find("two\\nlines.obj: a name with a line end cannot stand in a file "
                              "list\n"),
              std::string::npos)
        << odd.errors;
}

TEST_F(EndToEndTest, APluginNamedWithoutAFolderIsInTheCurrentFolder) {
    // Made absolute before the current folder changes, since the examples are not beside the
    // program. The meshes are then named through it.
    const fs::path examples = fs::current_path() / "examples";
    fs::current_path(fs::path(TESSARIN_HOST_PATH).parent_path());
    // The plug-in is expected next to the built program, and the current folder is now that one. A
    // failure here points to the build rather than to how the option is read.
    ASSERT_TRUE(fs::exists("Tessarin.so"));
    Finished run = Run({"--plugin", "Tessarin.so", (examples / "split_seam.obj").string()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("Found : 2 duplicate edge[s]."), std::string::npos);

    // Not a name for the system to look up: the C library is not loaded as a
    // plug-in from its own folder.
    Finished system = Run({"--plugin", "libc.so.6", (examples / "split_seam.obj").string()});
    EXPECT_EQ(system.status, 2);
    EXPECT_EQ(system.errors.rfind("error: cannot load plug-in ./libc.so.6: ", 0), 0u)
        << system.errors;
}

TEST_F(EndToEndTest, OutputThatCannotBeWrittenIsAnErrorAndNothingMoreIsChecked) {
    struct OutputCase {
        const char* name;
        std::vector<std::string> arguments;
        Output to;
        std::string message;
    };
    // This and the next string are the system's texts for ENOSPC, which a write to /dev/full
    // gives, and EBADF, which a write to a closed descriptor gives.
    const std::string full = "No space left on device";
    const std::string closed = "Bad file descriptor";
    const std::string seam = "examples/split_seam.obj";
    const std::string cube = "examples/clean_cube.obj";
    // Names split_seam.obj because that file comes first in each case: its report is the first one
    // that cannot be written.
    const std::string lost = "error: cannot write the report of examples/split_seam.obj to "
                             "standard output: ";
    const OutputCase cases[] = {
        {"text on a full device", {seam, cube}, Output::FullDevice, lost + full},
        {"JSON on a full device", {"--json", seam, cube}, Output::FullDevice, lost + full},
        {"text on a closed output", {seam, cube}, Output::Closed, lost + closed},
        {"JSON on a closed output", {"--json", seam, cube}, Output::Closed, lost + closed},
        {"the help on a full device",
         {"--help"},
         Output::FullDevice,
         "error: cannot write the help to standard output: " + full},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Finished run = Run(c.arguments, c.to);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.message + "\n"), std::string::npos) << run.errors;
        // The second file must not be mentioned at all, not even in a log line. Once the output is
        // lost the run stops instead of checking files whose reports would go nowhere.
        EXPECT_EQ(run.errors.find("clean_cube"), std::string::npos) << run.errors;
    }
}

// Signal 13 on Linux makes this 141, the status a shell shows for a program cut off by "| head".
// The error stream has to be empty, and that includes the log which a text run otherwise writes
// there.
TEST_F(EndToEndTest, AClosedPipeEndsTheProgramQuietly) {
    Finished run = Run({"examples/split_seam.obj"}, Output::ClosedPipe);
    EXPECT_EQ(run.status, 128 + SIGPIPE);
    EXPECT_EQ(run.errors, "");
}

TEST_F(EndToEndTest, AMalformedFileIsReportedAndTheNextFileIsStillChecked) {
    struct MalformedCase {
        const char* name;
        const char* file;
        // A std::string rather than a C string, because some of the contents hold NUL bytes. Such
        // literals are given with their length: "f 1 2\0 3\n" has 9 bytes and would otherwise end
        // after the 2.
        std::string bytes;
        const char* message;
    };
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // How the sizes in the binary cases come about: the PLY has three floats, or 12 bytes, for a
    // vertex, so 30 bytes hold two vertices and half of a third. The STL is an 80-byte header and
    // a 4-byte count of 2 with no triangle after it: 84 bytes, where 84 + 2 x 50 = 184 are due.
    // The GLB header states 0x40 = 64 bytes, while 12 + 12 = 24 are there.
    const MalformedCase cases[] = {
        {"an index out of range", "range.obj", square + "f 1 2 3 5\n",
         "line 5: vertex index 5 is out of range: the file has 4 vertices"},
        {"a vertex with two coordinates", "short.obj", "v 0 0 0\nv 1 0\nv 1 1 0\nf 1 2 3\n",
         "line 2: a vertex needs three coordinates, this one has 2"},
        {"a vertex with two coordinates in OFF", "short.off",
         "OFF\n3 1 0\n0 0 0\n1 0\n1 1 0\n3 0 1 2\n",
         "line 4: a vertex needs three coordinates, this one has 2"},
        {"a truncated OFF", "truncated.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n",
         "line 2: truncated: this line announces 2 faces, the file ends after 1"},
        {"an OFF that promises four billion vertices", "huge.off", "OFF\n4000000000 1 0\n0 0 0\n",
         "line 2: the vertex count 4000000000 is too large"},
        {"an OFF that promises two billion vertices", "large.off", "OFF\n2000000000 1 0\n0 0 0\n",
         "line 2: truncated: this line announces 2000000000 vertices, the file ends after 1"},
        {"a word for a number", "word.obj", square + "v 1 one 0\nf 1 2 3\n",
         "line 5: \"one\" is not a number"},
        {"bytes that are not UTF-8", "latin1.obj", "# caf\xE9\n" + square + "f 1 2 3\n",
         "line 1: byte 0xe9, which is not UTF-8 text: this is not a text file"},
        {"a NUL byte", "nul.obj", square + std::string("f 1 2\0 3\n", 9),
         "line 5: a NUL byte: this is not a text file"},
        {"no polygon at all", "empty.obj", square,
         "the file has no face, so there is nothing to examine"},
        {"an empty file", "nothing.off", "", "not an OFF file: it must begin with the keyword OFF"},
        {"another format", "mesh.3ds", "MM",
         "not a mesh file that can be read: the name must end in .obj, .off, .ply, .stl, .gltf "
         "or .glb"},
        {"a PLY index out of range", "range.ply",
         "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
         "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n"
         "0 0 0\n1 0 0\n1 1 0\n3 0 1 3\n",
         "line 13: vertex index 3 is out of range: the file has 3 vertices, counted from 0"},
        {"a binary PLY that ends early", "short.ply",
         "ply\nformat binary_big_endian 1.0\nelement vertex 3\nproperty float x\n"
         "property float y\nproperty float z\nelement face 1\nproperty list uchar int "
         "vertex_indices\nend_header\n" +
             std::string(30, '\0'),
         "line 3: truncated: this line announces 3 \"vertex\" elements, the data ends after 2"},
        {"a binary STL of the wrong size", "short.stl",
         std::string(80, ' ') + std::string("\x02\0\0\0", 4),
         "a binary STL file of 2 triangles takes 184 bytes, this one has 84"},
        {"an ASCII STL facet of two vertices", "facet.stl",
         "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n",
         "line 6: a facet needs three vertices, this one has 2"},
        {"a glTF buffer outside its folder", "outside.gltf",
         R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "../x.bin"}]})",
         "the buffer URI \"../x.bin\" leads out of the glTF file's folder: \"..\" is not read"},
        {"a GLB whose length is not its size", "short.glb",
         std::string("glTF\x02\0\0\0\x40\0\0\0", 12) + std::string(12, ' '),
         "the binary glTF header gives a length of 64 bytes, the file has 24"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension matters: it tells the program which reader to use, so each case names its
        // file after the format whose message it expects.
        const fs::path bad = scratch / c.file;
        WriteFile(bad, c.bytes);
        Finished run = Run({bad.string(), "examples/split_seam.obj"});
        EXPECT_EQ(run.status, 2);
        const std::string message = "error: " + bad.string() + ": " + c.message + "\n";
        // Searched for rather than compared as a whole, because the log of the good file that
        // follows goes to the same stream. The match takes in the whole message from "error: " to
        // its line end, so an extra remark after it would fail.
        EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
        // The output equals the report of the good file alone. The bad file leaves nothing in it,
        // not even the empty line that separates two reports.
        EXPECT_EQ(run.output, ReadFile(ReportOf("split_seam.obj", ".txt")));
    }
    // A file that cannot be opened says why.
    Finished missing = Run({(scratch / "gone.obj").string(), "examples/split_seam.obj"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.errors.find("error: " + (scratch / "gone.obj").string() +
                                  ": cannot open the file: No such file or directory\n"),
              std::string::npos);
}

TEST_F(EndToEndTest, AWarningIsShownAndTheFileIsStillExamined) {
    const fs::path odd = scratch / "odd.obj";
    WriteFile(odd, "v 0 0 0\nv 1 0 0\nv 0 1 0\nbevel_extra 1\nf 1 2 3\n");
    Finished run = Run({"--check", odd.string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find("warning: " + odd.string() +
                              ": line 4: unknown statement \"bevel_extra\" skipped\n"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.output.find("Selected edges: none\n"), std::string::npos);
}

TEST_F(EndToEndTest, NotANumberAndInfinityGoIntoTheMeshAndMatchNothing) {
    const fs::path odd = scratch / "odd.obj";
    // Two copies of an edge whose end has a NaN coordinate, two of one with an
    // infinite coordinate, and two ordinary copies.
    WriteFile(odd, "v nan 0 0\nv 1 0 0\nv nan 0 0\nv 1 0 0\n"
                   "v inf 5 0\nv 1 5 0\nv inf 5 0\nv 1 5 0\n"
                   "v 0 9 0\nv 1 9 0\nv 0 9 0\nv 1 9 0\n"
                   "f 1 2\nf 3 4\nf 5 6\nf 7 8\nf 9 10\nf 11 12\n");
    // Each two-corner face gives a single edge, so the six faces are edges 0 to 5. A difference
    // with a NaN in it is NaN, and infinity minus infinity is NaN too, and NaN is not less than
    // any threshold. So edges 0 to 3 match nothing, although their copies are written alike, and
    // the ordinary pair 4 and 5 is left.
    Finished run = Run({"--json", "--check", odd.string()});
    EXPECT_EQ(run.status, 1);
    std::vector<json> objects = JsonLines(run.output);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["edges"], 6);
    EXPECT_EQ(objects[0]["selectedEdges"], json::array({4, 5}));
}

TEST_F(EndToEndTest, CtrlCWhileNoScanRunsEndsTheProgramAfterTheReportsSoFar) {
    // The second file is a pipe with no writer yet: the program waits there
    // to open it, with no progress bar shown, after the first report.
    const fs::path pipe = scratch / "waiting.obj";
    // Opening a FIFO for reading waits until some process opens it for writing, which gives a
    // place where the program stands still for certain. Run cannot be used here, since it returns
    // only when the program has ended.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    int fromProgram[2];
    ASSERT_EQ(::pipe(fromProgram), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fromProgram[1], 1);
    // The child must not hold the reading end of its own output pipe, or the pipe would keep a
    // reader even after the test closed its end.
    posix_spawn_file_actions_addclose(&actions, fromProgram[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The arguments are kept in named strings because argv takes pointers to writable characters,
    // which literals are not. They have to live until the spawn has returned.
    std::string program = TESSARIN_HOST_PATH;
    std::string first = "examples/clean_cube.obj";
    std::string second = pipe.string();
    // In the program itself: in jobs the first Ctrl-C only stops the run
    // from taking new files.
    std::string serial = "-j1";
    char* argv[] = {program.data(), serial.data(), first.data(), second.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // As long as this process held a writing end, the reads below would not see the end of the
    // output after the program had gone, and the last loop would wait for ever.
    close(fromProgram[1]);

    const std::string firstReport = ReadFile(ReportOf("clean_cube.obj", ".txt"));
    std::string output;
    char buffer[256];
    ssize_t got;
    // A read from a pipe returns what has arrived so far, which may be a part of the report, so
    // the pieces are gathered until the expected length is reached. A result of 0, when the
    // program ended early, stops the loop too, and the comparison after it then fails.
    while (output.size() < firstReport.size() &&
           (got = read(fromProgram[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(output, firstReport);
    // Sent once the first report has arrived in full. From there the program has only the FIFO
    // ahead of it, so it is waiting in that open or is about to.
    kill(pid, SIGINT);

    int waitStatus = 0;
    // Should the program not end, a writer lets it go on, and the test fails
    // rather than hangs.
    for (int k = 0; k < 100 && waitpid(pid, &waitStatus, WNOHANG) == 0; ++k) {
        // Up to 100 rounds of 100 ms, so about 10 seconds. With WNOHANG, waitpid returns 0 while
        // the program runs and its pid once it has ended, which stops the loop early.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // If the loop has already collected the process, this call returns -1 and the branch is
    // skipped, with waitStatus left as it was. A 0 means that the program is still running.
    if (waitpid(pid, &waitStatus, WNOHANG) == 0) {
        // Opening the FIFO for writing releases the program's open, and closing it at once gives
        // the program an empty file. It can then run to its end and be collected by the blocking
        // wait.
        int writer = open(pipe.c_str(), O_WRONLY);
        close(writer);
        waitpid(pid, &waitStatus, 0);
        ADD_FAILURE() << "the program did not end on Ctrl-C";
    }
    // The program must end by the signal itself, not by an exit with status 130. The two look
    // alike in $?, but a shell that runs a script tells them apart and stops the script for the
    // first.
    EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGINT);
    // Drains what came after the first report. The comparison that follows requires this to be
    // nothing.
    while ((got = read(fromProgram[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(fromProgram[0]);
    EXPECT_EQ(output, firstReport);
}

TEST_F(EndToEndTest, ACtrlCThatCancelsARunFailsTheCheckAndTheReportSaysSo) {
    // The error stream is a pipe that the test does not read at first. The
    // object's name makes the log line that names it, which the host writes
    // inside the run with the bar up, longer than the pipe holds: the program
    // waits in that write, and so inside the run, until the test reads.
    int fromProgram[2];
    ASSERT_EQ(pipe(fromProgram), 0);
    // Two pages, so that the name fits within the longest kept.
    const int capacity = fcntl(fromProgram[0], F_SETPIPE_SZ, 8192);
    // The kernel may grant a larger pipe than was asked for, and on failure the call returns -1.
    // The name is sized from the capacity actually granted, which has to exceed the 4096 bytes
    // that the loop below waits for.
    ASSERT_GT(capacity, 4096);
    // With the 8192 bytes asked for, the name has 32768 characters, four times what the pipe
    // holds, and is half of the 65536 allowed below. A granted capacity of 16384 would just fit.
    const std::string name(4 * static_cast<std::size_t>(capacity), 'n');
    ASSERT_LE(name.size(), std::size_t{64} << 10); // the longest name kept
    // Two copies of a triangle: three duplicate pairs, for a whole scan.
    const fs::path doubled = scratch / "doubled.obj";
    WriteFile(doubled, "o " + name +
                           "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                           "f 1 2 3\nf 4 5 6\n");
    const fs::path output = scratch / "stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Standard error is the pipe this time and standard output a file, so a slow reader of the log
    // cannot hold up the report.
    posix_spawn_file_actions_adddup2(&actions, fromProgram[1], 2);
    posix_spawn_file_actions_addclose(&actions, fromProgram[0]);
    posix_spawn_file_actions_addclose(&actions, fromProgram[1]);
    std::string program = TESSARIN_HOST_PATH;
    std::string check = "--check";
    // In the program itself, whose host writes that line.
    std::string serial = "-j1";
    std::string first = doubled.string();
    std::string second = "examples/split_seam.obj";
    char* argv[] = {program.data(), check.data(),  serial.data(),
                    first.data(),   second.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The program now holds the only writing end, so the reading loop below ends when the program
    // does.
    close(fromProgram[1]);

    // The lines before that one are short: once the pipe holds more than a
    // page, the program is in the middle of that line, and stays there.
    int queued = 0;
    for (int k = 0; k < 1000 && queued <= 4096; ++k) {
        // Looks every 10 ms, for at most 1000 rounds, how many bytes lie unread in the pipe.
        // FIONREAD counts them without taking any out, so the program stays blocked meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ioctl(fromProgram[0], FIONREAD, &queued);
    }
    EXPECT_GT(queued, 4096);
    // The program is inside a write when the signal comes, so the cancel is already noted when the
    // scan gets its turn.
    kill(pid, SIGINT);
    std::string errors;
    char buffer[4096];
    ssize_t got;
    // The first read makes room in the pipe and lets the blocked write go on. Reading has to come
    // before waitpid: with the pipe full, the program could not end.
    while ((got = read(fromProgram[0], buffer, sizeof buffer)) > 0) {
        errors.append(buffer, static_cast<std::size_t>(got));
    }
    close(fromProgram[0]);
    int waitStatus = 0;
    waitpid(pid, &waitStatus, 0);

    // The cancel came before the scan's first record: nothing was compared.
    // The next file is checked whole, but the check as a whole has failed.
    EXPECT_EQ(StatusOf(waitStatus), 2) << errors;
    // Compared as a whole, so the order is checked too: the partial report with its line about the
    // cancelling, an empty line, then the complete report of the next file. The scan reports no
    // duplicates although the two triangles are copies, and for that reason the report has to say
    // that it is partial.
    EXPECT_EQ(ReadFile(output),
              first + ": doubled." + name + " (6 edges)\n" +
                  "Message box \"Tessarin\":\n"
                  "    Checking object : " +
                  name +
                  "\n"
                  "\n"
                  "    No duplicate edges found.\n"
                  "Selected edges: none\n"
                  "Cancelled: the scan was stopped before its end, so this report is partial.\n"
                  // The program's own findings do not hang on the scan.
                  "Doubled faces: 1 pair, faces 1 2\n"
                  "Unwelded vertices: 3 groups, vertices 1 4, 2 5, 3 6\n"
                  "\n" +
                  ReadFile(ReportOf("split_seam.obj", ".txt")));
    // The log line must have come through in one piece despite the signal that struck in the
    // middle of writing it: the long name is followed directly by its line end.
    EXPECT_NE(errors.find("info: Tessarin :: BuildEdgeList : " + name + "\n"), std::string::npos);
}

TEST_F(EndToEndTest, TheProgressBarIsDrawnOnATerminalUnlessTurnedOff) {
    // script(1) is not installed everywhere, and without it there is no terminal to offer, so the
    // test is skipped rather than failed.
    if (std::system("script --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    }
    // script(1) runs the program on a pseudo-terminal and copies what it
    // writes there.
    const std::string command = std::string("script -qec '") + TESSARIN_HOST_PATH +
                                " %s examples/split_seam.obj' /dev/null > " +
                                (scratch / "terminal").string() + " 2>&1";
    char line[1024];
    // The command holds one %s as a place for a further option: nothing here, and --no-progress in
    // the second run. Of the options to script, -e passes on the program's exit status, so the
    // check for 0 on the next line is about the program and not about script.
    std::snprintf(line, sizeof line, command.c_str(), "");
    ASSERT_EQ(std::system(line), 0);
    std::string drawn = ReadFile(scratch / "terminal");
    EXPECT_NE(drawn.find("\r"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Tessarin   Duplicate Edges Found : "), std::string::npos) << drawn;
    // split_seam.obj has 14 edges, and the bar shows its count against that total.
    EXPECT_NE(drawn.find("/14"), std::string::npos) << drawn;

    std::snprintf(line, sizeof line, command.c_str(), "--no-progress");
    ASSERT_EQ(std::system(line), 0);
    EXPECT_EQ(ReadFile(scratch / "terminal").find("Duplicate Edges Found"), std::string::npos);
}

// What the program makes of the duplicates: the pairs with their places,
// the overlays and the welded copies of the files, the HTML report.

std::vector<std::string> AllExamples() {
    // Paths relative to the source folder, in the order of kExamples. They resolve because SetUp
    // makes that folder the current one, and the reports then name the files as the stored ones
    // do.
    std::vector<std::string> files;
    for (const char* example : kExamples) {
        files.push_back((fs::path("examples") / example).string());
    }
    return files;
}

// Returns the first list followed by the second, and changes neither of the caller's lists.
// Options go in the first and files in the second.
std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The names of the files in a folder, in order.
std::vector<std::string> FilesIn(const fs::path& folder) {
    // A folder that was not made gives an empty list, just like an empty one, so a test can ask
    // what was written without knowing whether the program got as far as making the folder.
    std::vector<std::string> names;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // A directory is listed in no particular order, and the tests compare the result with lists in
    // alphabetical order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(EndToEndTest, LocationsListEachPairWhoseEdgesTheCommandSelects) {
    Finished run = Run(With({"--json", "--locations", "--no-progress"}, AllExamples()));
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<json> records = JsonLines(run.output);
    // More records than the 12 files, since a file gives one for each object in it.
    ASSERT_EQ(records.size(), 14u);
    for (const json& record : records) {
        SCOPED_TRACE(record["fullName"].get<std::string>());
        // Gathers the edges of all pairs. An edge with several copies is in more than one pair, so
        // the list is sorted and repeats are removed before it is compared with "selectedEdges",
        // which holds each edge once in ascending order.
        std::vector<int> edges;
        for (const json& pair : record["duplicates"]) {
            for (const json& edge : pair["edges"]) {
                edges.push_back(edge["edge"].get<int>());
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        EXPECT_EQ(edges, record["selectedEdges"].get<std::vector<int>>());
        EXPECT_EQ(record["duplicatesOmitted"], 0);
    }

    // split_seam.obj has two pairs, 1 with 10 and 4 with 13. With a limit of one the first is
    // listed and the other shows as "duplicatesOmitted": 1, so listed and omitted pairs add up to
    // the total.
    Finished first = Run({"--json", "--locations", "--max-locations", "1", "--no-progress",
                          "examples/split_seam.obj"});
    const json record = JsonLines(first.output).at(0);
    // Edge 1 comes first in the face of line 22, its copy 10 in that of line
    // 24.
    EXPECT_EQ(record["duplicates"], json::parse(R"([{"edges":[{"edge":1,"vertices":[2,3],"line":22},
                                        {"edge":10,"vertices":[7,10],"line":24}],
                               "largestDifference":0.0}])"));
    EXPECT_EQ(record["duplicatesOmitted"], 1);

    // The text form appends its list of pairs to the unchanged report. The vertex numbers are
    // those of the file, as the JSON above has them for the same pair.
    Finished text = Run({"--locations", "--no-progress", "examples/split_seam.obj"});
    EXPECT_EQ(text.output, ReadFile(ReportOf("split_seam.obj", ".txt")) +
                               "Duplicate pairs:\n"
                               "    edge 1 (vertices 2, 3; line 22) and edge 10 (vertices 7, "
                               "10; line 24): largest difference 0\n"
                               "    edge 4 (vertices 3, 6; line 23) and edge 13 (vertices 10, "
                               "12; line 25): largest difference 0\n");
}

TEST_F(EndToEndTest, TheOverlayOfAFileHoldsItsDuplicateEdgesAsLines) {
    const fs::path overlays = scratch / "overlays";
    Finished run = Run(With({"--overlay", overlays.string(), "--no-progress"}, AllExamples()));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Six of the twelve examples get an overlay. opposite_seam.obj is not among them although its
    // edges coincide, since copies in opposite directions are reversed copies and not duplicates;
    // crate.glb has none because its vertices are joined by default.
    EXPECT_EQ(FilesIn(overlays), (std::vector<std::string>{
                                     "hinge.duplicates.obj", "nearly_closed.duplicates.obj",
                                     "seam_strip.duplicates.obj", "split_diagonal.duplicates.obj",
                                     "split_seam.duplicates.obj", "two_parts.duplicates.obj"}));
    const std::string heading = "# Duplicate edges, as lines: shown over the mesh file they were "
                                "found in, they mark where it is to be welded.\n";
    // The diagonal 0-2 and its copy 3-4, at the positions of the file.
    EXPECT_EQ(ReadFile(overlays / "split_diagonal.duplicates.obj"),
              heading + "o split_diagonal\nv 0 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nl 1 2\nl 3 4\n");
    // Only the object with duplicates, by its full name.
    EXPECT_EQ(ReadFile(overlays / "two_parts.duplicates.obj"),
              heading + "o two_parts.split_strip\nv 4 0 0\nv 4 1 0\nv 4 0 0\nv 4 1 0\n"
                        "l 1 2\nl 3 4\n");
    EXPECT_NE(
        run.output.find("Overlay: " + (overlays / "split_seam.duplicates.obj").string() + "\n"),
        std::string::npos);
}

TEST_F(EndToEndTest, TheWeldedCopyOfEachFileChecksCleanAndDiffersOnlyInItsFaces) {
    const fs::path fixed = scratch / "fixed";
    Finished run = Run(With({"--fix", fixed.string(), "--no-progress"}, AllExamples()));
    EXPECT_EQ(run.status, 0) << run.errors;
    // Those with duplicates, unwelded vertices or zero-length edges; the
    // lamina face's doubled faces are left, so its file is not copied.
    EXPECT_EQ(FilesIn(fixed),
              (std::vector<std::string>{"isolated_touch.obj", "opposite_seam.obj", "seam_strip.ply",
                                        "split_diagonal.off", "split_seam.obj", "two_parts.obj",
                                        "zero_length_edge.obj"}));
    // STL and glTF files get none, and the run says so.
    for (const char* file : {"examples/nearly_closed.stl", "examples/hinge.gltf"}) {
        // The reason after the second colon is left open here. The run still ends with 0, as
        // checked above, so going without a copy counts as a warning and not as a failure.
        EXPECT_NE(
            run.errors.find(std::string("warning: ") + file + ": no welded copy is written: "),
            std::string::npos)
            << run.errors;
    }
    EXPECT_NE(run.output.find("Welded: 3 vertices joined in 1 round, 0 faces collapsed\n"
                              "Welded copy: " +
                              (fixed / "split_seam.obj").string() + "\n"),
              std::string::npos)
        << run.output;
    // The right column's seam vertices 7, 10 and 12 become 2, 3 and 6.
    std::string welded = ReadFile("examples/split_seam.obj");
    // Builds the expected copy from the original text by changing two face lines and nothing else.
    // The comparison then shows that comments, spacing and the vertices no longer used are all
    // kept as they were.
    for (const auto& [face, weldedFace] :
         {std::pair{"f 7 8 9 10\n", "f 2 8 9 3\n"}, std::pair{"f 10 9 11 12\n", "f 3 9 11 6\n"}}) {
        // Should the example no longer contain the face line, find returns npos and replace
        // throws, so the test fails instead of comparing a text in which nothing was changed.
        welded.replace(welded.find(face), std::string(face).size(), weldedFace);
    }
    EXPECT_EQ(ReadFile(fixed / "split_seam.obj"), welded);

    std::vector<std::string> copies;
    for (const std::string& name : FilesIn(fixed)) {
        copies.push_back((fixed / name).string());
    }
    // The copies go through all checks, since no --checks is given. A status of 0 under --check
    // therefore covers reversed copies, unwelded vertices and the other findings as well as
    // duplicate edges.
    Finished again = Run(With({"--check", "--json", "--no-progress"}, copies));
    EXPECT_EQ(again.status, 0) << again.output;
    for (const json& record : JsonLines(again.output)) {
        EXPECT_EQ(record["selectedEdges"], json::array());
    }

    Finished lines = Run({"--json", "--fix", (scratch / "lines").string(), "--no-progress",
                          "examples/two_parts.obj"});
    const std::vector<json> records = JsonLines(lines.output);
    ASSERT_EQ(records.size(), 2u);
    // The first object, the panel, has nothing to weld, and its record then has no "weld" key
    // rather than one full of zeros. The second object carries the path of the copy, which is one
    // file for both objects.
    EXPECT_FALSE(records[0].contains("weld"));
    EXPECT_EQ(records[1]["weld"], (json{{"joinedVertices", 2},
                                        {"rounds", 1},
                                        {"collapsedFaces", 0},
                                        {"copy", (scratch / "lines" / "two_parts.obj").string()}}));
}

TEST_F(EndToEndTest, TheWeldedCopyMendsTheFindingsThatAreCheckedAndChecksCleanOfThem) {
    // An OFF file of a strip of two quads, the second covered by its own
    // flipped copy; and of two triangles that touch at one corner.
    const fs::path offLamina = scratch / "lamina.off";
    // The second quad is 1 4 5 2, and its copy names the same four vertices as 2 5 4 1, which is
    // the other way round. When one of the two is dropped, the face count in the second line of
    // the file has to go from 3 to 2 along with it.
    WriteFile(offLamina, "OFF\n6 3 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n2 1 0\n"
                         "4 0 1 2 3\n4 1 4 5 2\n4 2 5 4 1\n");
    const fs::path offTouch = scratch / "touch.off";
    // Vertices 0 and 3 lie on the same place, the corner where the triangles touch. The second
    // face has a colour after its indices, which shows whether a rewritten face line keeps what
    // follows them.
    WriteFile(offTouch, "OFF\n6 2 0\n0 0 0\n1 0 0\n0 1 0\n0 0 0\n-1 0 0\n0 -1 0\n"
                        "3 0 1 2\n3 3 4 5 0.5 0.5 0.5\n");
    const fs::path plyLamina = scratch / "lamina.ply";
    WriteFile(plyLamina, "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\n"
                         "property float y\nproperty float z\nelement face 2\n"
                         "property list uchar int vertex_indices\nend_header\n"
                         "0 0 0\n1 0 0\n1 1 0\n0 1 0\n4 0 1 2 3\n4 3 2 1 0\n");
    using Edits = std::vector<std::pair<std::string, std::string>>;
    // The expected copy is described by the edits that lead to it, so each case also states that
    // the rest of the file stays byte for byte as it was. The checks are kept apart from the other
    // options because the copy is checked again with the same ones.
    struct MendCase {
        const char* name;
        std::string file;
        // --checks, when given, and --fix-drop-doubled-faces.
        std::string checks;
        bool drop;
        // The copy: the file with each of these replaced once; none: no copy.
        std::optional<Edits> edits;
        // What the report says of the weld, and the warning; "" for none.
        std::string welded;
        std::string warning;
    };
    const std::string lamina = "examples/lamina_face.obj";
    // Of two doubled faces the later one goes: in lamina_face.obj that is "f 3 6 5 2". In the
    // zero-length case vertex 4 is replaced by 3, so the face keeps five entries and names 3
    // twice. The pairs of cases that differ in --checks show that a finding which is not checked
    // is not mended either.
    const MendCase cases[] = {
        {"an unwelded isolated touch is welded", "examples/isolated_touch.obj", "", false,
         Edits{{"f 4 5 6\n", "f 1 5 6\n"}}, "Welded: 1 vertex joined in 1 round, 0 faces collapsed",
         ""},
        {"an isolated touch is left when unwelded vertices are not checked",
         "examples/isolated_touch.obj", "duplicate-edges,zero-length-edges", false, std::nullopt,
         "", ""},
        {"a zero-length edge collapses", "examples/zero_length_edge.obj", "", false,
         Edits{{"f 1 2 3 4 5\n", "f 1 2 3 3 5\n"}},
         "Welded: 1 vertex joined in 1 round, 1 face collapsed", ""},
        {"a zero-length edge collapses when unwelded vertices are not checked",
         "examples/zero_length_edge.obj", "zero-length-edges", false,
         Edits{{"f 1 2 3 4 5\n", "f 1 2 3 3 5\n"}},
         "Welded: 1 vertex joined in 1 round, 1 face collapsed", ""},
        {"a lamina face is left, with a warning", lamina, "", false, std::nullopt, "",
         "warning: " + lamina +
             ": lamina_face: 1 doubled face pair is left in place (--fix-drop-doubled-faces "
             "drops the later face of each)"},
        {"a lamina face is dropped, the first face kept", lamina, "", true,
         Edits{{"f 3 6 5 2\n", ""}},
         "Welded: 0 vertices joined in 0 rounds, 0 faces collapsed, 1 doubled face dropped", ""},
        {"a lamina face is left alone when doubled faces are not checked", lamina,
         "unwelded-vertices", true, std::nullopt, "", ""},
        {"an OFF lamina face is dropped and the face count lowered", offLamina.string(), "", true,
         Edits{{"6 3 0\n", "6 2 0\n"}, {"4 2 5 4 1\n", ""}},
         "Welded: 0 vertices joined in 0 rounds, 0 faces collapsed, 1 doubled face dropped", ""},
        {"an OFF isolated touch is welded, its colour kept", offTouch.string(), "", false,
         Edits{{"3 3 4 5 0.5", "3 0 4 5 0.5"}},
         "Welded: 1 vertex joined in 1 round, 0 faces collapsed", ""},
        {"a PLY copy keeps its doubled faces", plyLamina.string(), "", true, std::nullopt, "",
         "warning: " + plyLamina.string() +
             ": lamina: 1 doubled face pair is left in place (a welded copy leaves faces out "
             "only in OBJ and OFF files)"},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copies = scratch / "mended";
        // Removed for each case, so that a copy left by the case before neither stands in the way
        // of this one, which runs without --force, nor passes for its result.
        fs::remove_all(copies);
        std::vector<std::string> checks;
        if (!c.checks.empty()) {
            checks = {"--checks", c.checks};
        }
        std::vector<std::string> arguments = {"--no-progress", "--fix", copies.string()};
        arguments.insert(arguments.end(), checks.begin(), checks.end());
        if (c.drop) {
            arguments.push_back("--fix-drop-doubled-faces");
        }
        arguments.push_back(c.file);
        const Finished run = Run(arguments);
        EXPECT_EQ(run.status, 0) << run.errors;
        // Settles whether there is such a line at all. For a case that expects none, the search in
        // the next statement looks for a bare line end, which any report contains, so this
        // comparison does the work there. The two checks of the warning are paired in the same
        // way.
        EXPECT_EQ(run.output.find("Welded:") != std::string::npos, !c.welded.empty());
        EXPECT_NE(run.output.find(c.welded + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.errors.find("left in place") != std::string::npos, !c.warning.empty());
        EXPECT_NE(run.errors.find(c.warning + "\n"), std::string::npos) << run.errors;
        const fs::path copy = copies / fs::path(c.file).filename();
        // An ASSERT, because the steps below read the copy. Its absence is as much a part of the
        // expectation as its presence: a file with nothing to mend gets no copy.
        ASSERT_EQ(fs::exists(copy), c.edits.has_value());
        if (!c.edits) {
            continue;
        }
        std::string expected = ReadFile(c.file);
        for (const auto& [from, to] : *c.edits) {
            // Makes sure that the text to be replaced is there, so that a changed example is
            // reported with the edit that no longer fits. The edits are applied one after the
            // other, each to the first place where it matches.
            ASSERT_NE(expected.find(from), std::string::npos) << from;
            expected.replace(expected.find(from), from.size(), to);
        }
        EXPECT_EQ(ReadFile(copy), expected);
        // Checked again as it was, the copy has none of what it mended.
        std::vector<std::string> again = {"--check", "--no-progress"};
        again.insert(again.end(), checks.begin(), checks.end());
        again.push_back(copy.string());
        const Finished recheck = Run(again);
        EXPECT_EQ(recheck.status, 0) << recheck.output;
    }

    // Dropping faces means something only when a welded copy is written, so the option without
    // --fix is a usage error that names the option.
    const Finished alone = Run({"--fix-drop-doubled-faces", "--no-progress", lamina});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.errors.find("--fix-drop-doubled-faces"), std::string::npos) << alone.errors;
}

TEST_F(EndToEndTest, AnOutputIsNeverWrittenOverAFileBeingCheckedNorOverOneThereUnlessForced) {
    const fs::path copies = scratch / "copies";
    fs::create_directories(scratch / "other");
    fs::copy_file("examples/split_seam.obj", scratch / "other" / "split_seam.obj");
    // Each of these runs is refused before anything is done: the error is the whole of the error
    // stream, the report is empty, the mesh keeps its bytes and the output folder is not even
    // made.
    struct RefusedCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    const RefusedCase cases[] = {
        {"the welded copy in the file's own folder",
         {"--fix", "examples", "examples/split_seam.obj"},
         "error: examples/split_seam.obj: its welded copy would be written over the file "
         "itself, examples/split_seam.obj\n"},
        {"two files of one name",
         {"--overlay", copies.string(), "examples/split_seam.obj",
          (scratch / "other" / "split_seam.obj").string()},
         "error: " + (scratch / "other" / "split_seam.obj").string() + ": its overlay would be " +
             (copies / "split_seam.duplicates.obj").string() +
             ", which examples/split_seam.obj writes too\n"},
        {"the page over a file being checked",
         {"--html", "examples/split_seam.obj", "examples/split_seam.obj"},
         "error: --html examples/split_seam.obj names a file that is checked\n"},
    };
    const std::string example = ReadFile("examples/split_seam.obj");
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Finished run = Run(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, c.error);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(ReadFile("examples/split_seam.obj"), example);
        // `copies` is named as the output folder in one of the cases. It is created only after
        // this loop, so it would exist here only if the program had made it.
        EXPECT_FALSE(fs::exists(copies));
    }

    fs::create_directories(copies);
    WriteFile(copies / "split_seam.obj", "kept\n");
    // The other kind of refusal: the output would hit a file that is not part of the run. That
    // depends on --force, so it is an error about one file and not a usage error, and the bytes
    // "kept" must survive it.
    Finished there = Run({"--fix", copies.string(), "--no-progress", "examples/split_seam.obj"});
    EXPECT_EQ(there.status, 2);
    EXPECT_NE(there.errors.find("error: examples/split_seam.obj: cannot write the welded copy " +
                                (copies / "split_seam.obj").string() +
                                ": the file is there already (--force writes over it)\n"),
              std::string::npos)
        << there.errors;
    EXPECT_EQ(ReadFile(copies / "split_seam.obj"), "kept\n");
    // The same command with --force has to replace the file. What the copy contains is checked
    // elsewhere; here it is enough that the old text is gone.
    Finished forced =
        Run({"--fix", copies.string(), "--force", "--no-progress", "examples/split_seam.obj"});
    EXPECT_EQ(forced.status, 0) << forced.errors;
    EXPECT_NE(ReadFile(copies / "split_seam.obj"), "kept\n");
}

TEST_F(EndToEndTest, NoOutputGoesOverAFileReadNorOverAnotherOutputWhateverItsPath) {
    const fs::path a = scratch / "a.obj";
    const fs::path b = scratch / "b.obj";
    const fs::path list = scratch / "list.txt";
    fs::copy_file("examples/split_seam.obj", a);
    fs::copy_file("examples/two_parts.obj", b);
    WriteFile(list, a.string() + "\n");
    // Hard links: other names of b.obj where a.obj's outputs would go.
    const fs::path fixes = scratch / "fx";
    const fs::path overlays = scratch / "fo";
    fs::create_directories(fixes);
    fs::create_directories(overlays);
    // A hard link has a path of its own but is the same file as b.obj, so comparing paths would
    // not show the clash. Writing to fixes/a.obj would change b.obj, which is also being checked.
    // The cases pass --force to show that it does not permit this.
    fs::create_hard_link(b, fixes / "a.obj");
    fs::create_hard_link(b, overlays / "a.duplicates.obj");
    fs::create_hard_link(a, scratch / "link.html");
    // Does not exist when the program starts, so two outputs that both name it have to be
    // recognised as one file without there being a file to look at.
    const std::string r = (scratch / "r.out").string();
    // The place where --fix with the folder fy would put the copy of a.obj. Giving the same path
    // to --html makes two outputs meet although they are asked for in different ways.
    const std::string page = (scratch / "fy" / "a.obj").string();
    struct RefusedCase {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    const RefusedCase cases[] = {
        {"a welded copy through a hard link onto another file checked",
         {"--fix", fixes.string(), "--force", "-j", "1", a.string(), b.string()},
         "error: " + a.string() + ": its welded copy would be written over a file being checked, " +
             (fixes / "a.obj").string() + ", which is " + b.string() + "\n"},
        {"the same in jobs",
         {"--fix", fixes.string(), "--force", "-j", "2", a.string(), b.string()},
         "error: " + a.string() + ": its welded copy would be written over a file being checked, " +
             (fixes / "a.obj").string() + ", which is " + b.string() + "\n"},
        {"an overlay through a hard link",
         {"--overlay", overlays.string(), "--force", a.string(), b.string()},
         "error: " + a.string() + ": its overlay would be written over a file being checked, " +
             (overlays / "a.duplicates.obj").string() + ", which is " + b.string() + "\n"},
        {"the page through a hard link",
         {"--html", (scratch / "link.html").string(), a.string()},
         "error: --html " + (scratch / "link.html").string() + " names a file that is checked\n"},
        {"the page and the summary on one file",
         {"--html", r, "--summary-json", r, a.string()},
         "error: --html " + r + " names the file that --summary-json writes too\n"},
        {"the SARIF log and the page on one file",
         {"--format", "sarif", "--output", r, "--html", r, a.string()},
         "error: --html " + r + " names the file that --output writes too\n"},
        {"the page on a welded copy",
         {"--fix", (scratch / "fy").string(), "--html", page, a.string()},
         "error: " + a.string() + ": its welded copy would be " + page +
             ", which --html writes too\n"},
        {"the reports on the file list",
         {"--files-from", list.string(), "--output", list.string()},
         "error: --output " + list.string() + " names the file list\n"},
        {"the file list by another path",
         {"--files-from", list.string(), "--summary-json",
          (scratch / "fy" / ".." / "list.txt").string()},
         "error: --summary-json " + (scratch / "fy" / ".." / "list.txt").string() +
             " names the file list\n"},
    };
    // Both meshes are kept in memory before the first run and compared after each one, so damage
    // done through a link is seen in the very case that caused it.
    const std::string bytesOfA = ReadFile(a);
    const std::string bytesOfB = ReadFile(b);
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Finished run = Run(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, c.error);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(ReadFile(a), bytesOfA);
        EXPECT_EQ(ReadFile(b), bytesOfB);
        EXPECT_EQ(ReadFile(list), a.string() + "\n");
        // Neither the common output nor the folder for the copies may have been made. The refusal
        // has to come before the first output is opened, not after it has been created or emptied.
        EXPECT_FALSE(fs::exists(r));
        EXPECT_FALSE(fs::exists(scratch / "fy"));
    }
}

TEST_F(EndToEndTest, AnOutputThatCannotBeWrittenFailsTheRunAndLeavesNoPartOfIt) {
    // A file where the folder should be.
    const fs::path notAFolder = scratch / "not_a_folder";
    WriteFile(notAFolder, "");
    // A single file stands where both output folders should be. The first mesh has an overlay to
    // write and the second a welded copy, and both fail; the expected status is 2 although each
    // mesh was read and reported without trouble.
    Finished run = Run({"--fix", notAFolder.string(), "--overlay", notAFolder.string(),
                        "--no-progress", "examples/split_seam.obj", "examples/split_diagonal.off"});
    EXPECT_EQ(run.status, 2);
    // One message of each kind is looked for, each with the full path that was to be written. The
    // reason after it comes from the system and is not compared.
    for (const std::string& written :
         {"overlay " + (notAFolder / "split_seam.duplicates.obj").string(),
          "welded copy " + (notAFolder / "split_diagonal.off").string()}) {
        EXPECT_NE(run.errors.find("cannot write the " + written + ": "), std::string::npos)
            << run.errors;
    }
    // Both files were checked all the same.
    EXPECT_NE(run.output.find("split_diagonal (6 edges)"), std::string::npos);
    // The file in the way must still be there and still be empty: it is not removed to make room
    // for a folder.
    EXPECT_EQ(ReadFile(notAFolder), "");
}

TEST_F(EndToEndTest, JobsWriteWhatOneRunWrites) {
    const fs::path outputs = scratch / "outputs";
    // Index 0 holds what -j1 gave and index 1 what -j3 gave. The files are kept by name with their
    // contents, so a comparison of the maps finds an extra, an absent or a changed file.
    std::vector<json> records[2];
    std::map<std::string, std::string> files[2];
    for (int run = 0; run < 2; ++run) {
        // Both runs write into the same folder, because the records contain the paths of the
        // copies and would differ otherwise. It is emptied in between, so the second run meets no
        // file of the first and its results cannot be mistaken for them.
        fs::remove_all(outputs);
        // Overlays and welded copies can share a folder since their names differ:
        // split_seam.duplicates.obj beside split_seam.obj. The 14 files counted at the end are the
        // 6 overlays and 8 copies, that is the 7 of a plain --fix and the lamina face, which gets
        // one because its doubled face is dropped.
        Finished finished = Run(
            With({run == 0 ? "-j1" : "-j3", "--json", "--locations", "--overlay", outputs.string(),
                  "--fix", outputs.string(), "--fix-drop-doubled-faces", "--no-progress"},
                 AllExamples()));
        EXPECT_EQ(finished.status, 0) << finished.errors;
        records[run] = JsonLines(finished.output);
        for (const std::string& name : FilesIn(outputs)) {
            files[run][name] = ReadFile(outputs / name);
        }
    }
    EXPECT_EQ(records[1], records[0]);
    EXPECT_EQ(files[1], files[0]);
    // The lamina face's copy too, its doubled face dropped in a job as well.
    EXPECT_EQ(files[0].size(), 14u);
}

TEST_F(EndToEndTest, TheHtmlReportIsOnePageOfTheWholeRun) {
    const fs::path page = scratch / "report.html";
    Finished run = Run(With({"--html", page.string(), "--no-progress"}, AllExamples()));
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string html = ReadFile(page);
    // The page has to begin with its doctype. Each example's path must then be found in it,
    // including those of files without any finding.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    for (const std::string& file : AllExamples()) {
        EXPECT_NE(html.find(file), std::string::npos) << file;
    }

    // Two levels of folders do not exist here. The page is not written, and the run ends with 2
    // although the mesh itself was checked without trouble.
    Finished unwritable = Run({"--html", (scratch / "no" / "such" / "folder.html").string(),
                               "--no-progress", "examples/split_seam.obj"});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.errors.find("error: cannot write the HTML report to "), std::string::npos)
        << unwritable.errors;
}

} // namespace

// The bytes of base64 text, as the page embeds its arrays.
std::string FromBase64(const std::string& text) {
    // The position of a letter in this string is its value, from 0 for A to 63 for the slash. The
    // text must consist of these letters with "=" at the end at most; line breaks or other
    // characters are not skipped.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (char letter : text) {
        if (letter == '=') {
            break;
        }
        // Each letter brings 6 bits, and a byte is taken out as soon as 8 are held. For "TW" the
        // values are 19 and 22: after the second letter 12 bits are held, the upper 8 are
        // 01001101, which is "M", and 4 remain for the next byte. Bits already taken move up and
        // drop off the top in time, which does no harm, since at most the lowest 12 are used.
        bits = (bits << 6) | static_cast<unsigned>(letters.find(letter));
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>((bits >> held) & 0xffu));
        }
    }
    return bytes;
}

// A base64 array of the page as its values (little-endian, as the
// machines this runs on).
template <typename Value> std::vector<Value> ArrayOf(const json& text) {
    // Value has to be the type the page stored, since the text does not say which it is:
    // std::uint32_t for the ends of drawn lines and for points, std::int32_t for edges, float for
    // positions, double for the columns of the pairs. A wrong width gives a wrong number of values
    // rather than an error.
    const std::string bytes = FromBase64(text.get<std::string>());
    std::vector<Value> values(bytes.size() / sizeof(Value));
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes. The copy itself avoids reading the characters through a pointer of another type,
    // whose alignment they need not have.
    if (!values.empty()) {
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(Value));
    }
    return values;
}

// The data that a page embeds for its script.
json PageData(const std::string& html) {
    const std::string open = "<script type=\"application/json\" id=\"report-data\">";
    // The data is what lies between this exact opening tag and the next closing one, so the JSON
    // must not contain the text of a closing script tag. If the opening tag is not found, the
    // second search starts at npos and finds nothing either.
    const std::size_t begin = html.find(open);
    const std::size_t end = html.find("</script>", begin);
    if (begin == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "the page embeds no data";
        return json::object();
    }
    return json::parse(html.substr(begin + open.size(), end - begin - open.size()));
}

TEST_F(EndToEndTest, ThePageThePairsAndTheReportAgreeWhateverReadsOrNumbersTheFile) {
    // Two triangles that share a diagonal, each with vertices of its own:
    // joined, nothing is doubled; as stored, the diagonal is.
    const fs::path shared = scratch / "shared.stl";
    WriteFile(shared, "solid shared\n"
                      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
                      "endloop\nendfacet\n"
                      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
                      "endloop\nendfacet\n"
                      "endsolid shared\n");
    // Each list needs two entries at least, because the trace below prints the first two. Between
    // them the cases read the same meshes joined and unjoined, with thresholds that are absolute,
    // relative and left at their default.
    const std::vector<std::vector<std::string>> cases = {
        AllExamples(),
        {"--no-join", "examples/nearly_closed.stl", "examples/hinge.gltf", "examples/crate.glb",
         shared.string()},
        With({"--threshold-rel", "0.02"}, AllExamples()),
        With({"--no-join", "--threshold-rel", "0.3"}, AllExamples()),
        {"--threshold", "0.05", shared.string(), "examples/seam_strip.ply"},
    };
    const fs::path page = scratch / "page.html";
    // Counts the objects for which the arrays of pairs were really compared. The loop skips
    // objects without duplicates, so without the minimum at the end the test could pass while
    // comparing none.
    std::size_t objectsWithPairs = 0;
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1]);
        Finished run =
            Run(With({"--json", "--locations", "--html", page.string(), "--no-progress", "--force"},
                     arguments));
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::vector<json> records = JsonLines(run.output);
        const json data = PageData(ReadFile(page));
        // The page groups its objects by file, while the records are one flat list. The objects
        // are copied out in the page's order, each with its file's path added, so that entry k of
        // one list belongs to record k of the other.
        std::vector<json> shown;
        for (const json& file : data["files"]) {
            for (const json& object : file["objects"]) {
                shown.push_back(object);
                shown.back()["file"] = file["path"];
            }
        }
        ASSERT_EQ(shown.size(), records.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            const json& record = records[k];
            const json& object = shown[k];
            SCOPED_TRACE(record["fullName"].get<std::string>());
            EXPECT_EQ(object["file"], record["file"]);
            EXPECT_EQ(object["fullName"], record["fullName"]);
            EXPECT_EQ(object["edges"], record["edges"]);
            EXPECT_TRUE(object["incomplete"].is_null());
            // "duplicates" lists the pairs up to a limit and "duplicatesOmitted" counts the rest,
            // so the sum is what the page has to show as its number of pairs.
            const std::size_t pairs =
                record["duplicates"].size() + record["duplicatesOmitted"].get<std::size_t>();
            EXPECT_EQ(object["pairs"], pairs);
            bool found = false;
            for (const auto& [name, finding] : record["findings"].items()) {
                EXPECT_EQ(object["findings"][name], finding["count"]) << name;
                found = found || finding["count"] > 0;
            }
            // An object with neither duplicates nor other findings has nothing to draw. Its view
            // is null, and the comparisons of views below are skipped for it.
            if (record["selectedEdges"].empty() && !found) {
                EXPECT_EQ(pairs, 0u);
                EXPECT_TRUE(object["view"].is_null());
                continue;
            }
            ASSERT_TRUE(object["view"].is_number()) << object;
            // An object does not contain its view but the index of it in the page's common list,
            // where only objects with something to show have an entry.
            const json& view = data["views"][object["view"].get<std::size_t>()];
            // Each finding's items, as many as the record lists, in the
            // lines and points of its kind.
            ASSERT_EQ(view["findings"].size(), record["findings"].size());
            for (const json& drawn : view["findings"]) {
                const std::string name = drawn["name"];
                SCOPED_TRACE(name);
                const json& items = record["findings"][name]["items"];
                EXPECT_EQ(drawn["items"], items.size());
                // Lines are stored as pairs of vertex indices, so their number is half the length
                // of the array, while a point is a single index. What an item must come to depends
                // on its kind: two lines for a reversed copy, a line and a point for a zero-length
                // edge, a point for each member of an unwelded group.
                const std::size_t lines = ArrayOf<std::uint32_t>(drawn["lines"]).size() / 2;
                const std::size_t points = ArrayOf<std::uint32_t>(drawn["points"]).size();
                if (name == "reversed-copies") {
                    EXPECT_EQ(lines, 2 * items.size());
                    EXPECT_EQ(points, 0u);
                } else if (name == "zero-length-edges") {
                    EXPECT_EQ(lines, items.size());
                    EXPECT_EQ(points, items.size());
                } else if (name == "unwelded-vertices") {
                    std::size_t members = 0;
                    for (const json& item : items) {
                        members += item["vertices"].size();
                    }
                    EXPECT_EQ(points, members);
                    EXPECT_EQ(lines, 0u);
                } else {
                    // Two faces of three corners at least.
                    EXPECT_GE(lines, 6 * items.size());
                    EXPECT_EQ(points, 0u);
                }
            }
            if (record["selectedEdges"].empty()) {
                EXPECT_EQ(pairs, 0u);
                EXPECT_EQ(view["duplicateEdges"], "");
                continue;
            }
            ++objectsWithPairs;
            EXPECT_EQ(ArrayOf<std::int32_t>(view["duplicateEdges"]),
                      record["selectedEdges"].get<std::vector<std::int32_t>>());
            EXPECT_EQ(view["pairs"]["count"], pairs);
            // The page stores the pairs as flat columns, and these vectors rebuild them from the
            // JSON records. A pair adds two edges, four vertices, two lines and one difference, in
            // the order in which the record lists them, so the position alone tells which pair a
            // value belongs to.
            std::vector<std::int32_t> edges;
            std::vector<double> vertices;
            std::vector<double> lines;
            std::vector<double> differences;
            for (const json& pair : record["duplicates"]) {
                for (const json& edge : pair["edges"]) {
                    edges.push_back(edge["edge"].get<std::int32_t>());
                    for (const json& vertex : edge["vertices"]) {
                        vertices.push_back(vertex.get<double>());
                    }
                    // Some records have no "line" for an edge. The page's column cannot leave a
                    // gap, since that would shift the values after it, and so it holds 0 there.
                    lines.push_back(edge.contains("line") ? edge["line"].get<double>() : 0);
                }
                differences.push_back(pair["largestDifference"].get<double>());
            }
            EXPECT_EQ(ArrayOf<std::int32_t>(view["pairs"]["edges"]), edges);
            EXPECT_EQ(ArrayOf<double>(view["pairs"]["fileVertices"]), vertices);
            EXPECT_EQ(ArrayOf<double>(view["pairs"]["lines"]), lines);
            EXPECT_EQ(ArrayOf<double>(view["pairs"]["differences"]), differences);
        }
    }
    // The cases hold objects with pairs in every format, as read both ways.
    EXPECT_GE(objectsWithPairs, 20u);
}

TEST_F(EndToEndTest, ThePageDrawsEachFindingWhereItLies) {
    // Apart from one another on the plane z = 0:
    //
    //   4---3 5---8   12--11   17------15,16
    //   |   | |   |   |    |   |        |
    //   1---2 6---7   9---10   13-------14
    //
    // a seam whose sides number their copies in opposite orders (a reversed
    // copy; unwelded vertices 2 and 6, 3 and 5), a quad covered by its
    // flipped copy (doubled faces), and a quad whose corner is stored twice
    // (a zero-length edge; unwelded vertices 15 and 16).
    const fs::path file = scratch / "all_findings.obj";
    // The five faces in the order of the drawing. The first runs along the seam from vertex 2 to
    // 3, upwards, and the second from 5 to 6, downwards, which makes them reversed copies and not
    // duplicates. The first two quads have four corners each of their own, so the seam is made of
    // four vertices on two places.
    WriteFile(file, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 1 1 0\nv 1 0 0\nv 2 0 0\nv 2 1 0\n"
                    "v 3 0 0\nv 4 0 0\nv 4 1 0\nv 3 1 0\n"
                    "v 5 0 0\nv 6 0 0\nv 6 1 0\nv 6 1 0\nv 5 1 0\n"
                    "f 1 2 3 4\nf 6 7 8 5\nf 9 10 11 12\nf 12 11 10 9\nf 13 14 15 16 17\n");
    using Point = std::array<double, 3>;
    using Segment = std::array<Point, 2>;
    struct Expected {
        std::size_t items;
        std::vector<Segment> lines;
        std::vector<Point> points;
    };
    // Each segment is written with its smaller end first. The points have to be listed in
    // ascending order, since only the drawn ones are sorted before the comparison. The doubled
    // faces give four sides twice, eight segments; the three unwelded groups of two give six
    // points, with equal ones repeated.
    const std::map<std::string, Expected> expected = {
        {"reversed-copies", {1, {{{{1, 0, 0}, {1, 1, 0}}}, {{{1, 0, 0}, {1, 1, 0}}}}, {}}},
        {"doubled-faces",
         {1,
          {{{{3, 0, 0}, {4, 0, 0}}},
           {{{3, 0, 0}, {4, 0, 0}}},
           {{{4, 0, 0}, {4, 1, 0}}},
           {{{4, 0, 0}, {4, 1, 0}}},
           {{{3, 1, 0}, {4, 1, 0}}},
           {{{3, 1, 0}, {4, 1, 0}}},
           {{{3, 0, 0}, {3, 1, 0}}},
           {{{3, 0, 0}, {3, 1, 0}}}},
          {}}},
        {"unwelded-vertices",
         {3, {}, {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}, {6, 1, 0}, {6, 1, 0}}}},
        {"zero-length-edges", {1, {{{{6, 1, 0}, {6, 1, 0}}}}, {{6, 1, 0}}}},
    };
    const fs::path page = scratch / "page.html";
    // In this process, and through a job, which sends the view as bytes.
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        Finished run = Run({"--no-progress", "-j", jobs, "--html", page.string(), file.string()});
        ASSERT_EQ(run.status, 0) << run.errors;
        const json data = PageData(ReadFile(page));
        ASSERT_EQ(data["views"].size(), 1u);
        const json& view = data["views"][0];
        EXPECT_EQ(data["files"][0]["objects"][0]["findings"],
                  json::parse(R"({"reversed-copies": 1, "doubled-faces": 1,
                                  "unwelded-vertices": 3, "zero-length-edges": 1})"));
        // The page keeps positions as floats relative to an offset of the view, and pointOf adds
        // that offset back, so that the result can be compared with the coordinates of the file.
        // The comparison below is exact, which works because the file uses small whole numbers.
        const std::vector<float> positions = ArrayOf<float>(view["positions"]);
        const auto pointOf = [&](std::uint32_t vertex) {
            Point p;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                p[axis] = positions.at(3 * vertex + axis) + view["offset"][axis].get<double>();
            }
            return p;
        };
        ASSERT_EQ(view["findings"].size(), expected.size());
        for (const json& drawn : view["findings"]) {
            const std::string name = drawn["name"];
            SCOPED_TRACE(name);
            const Expected& wanted = expected.at(name);
            EXPECT_EQ(drawn["items"], wanted.items);
            const std::vector<std::uint32_t> ends = ArrayOf<std::uint32_t>(drawn["lines"]);
            std::vector<Segment> lines;
            // Takes the indices two at a time. The two ends are then sorted, and the segments
            // after them, since neither the direction in which a line is drawn nor the order of
            // the lines matters; how often a segment occurs does.
            for (std::size_t k = 0; k + 1 < ends.size(); k += 2) {
                lines.push_back({pointOf(ends[k]), pointOf(ends[k + 1])});
                std::sort(lines.back().begin(), lines.back().end());
            }
            std::sort(lines.begin(), lines.end());
            std::vector<Segment> wantedLines = wanted.lines;
            std::sort(wantedLines.begin(), wantedLines.end());
            EXPECT_EQ(lines, wantedLines);
            std::vector<Point> points;
            for (std::uint32_t vertex : ArrayOf<std::uint32_t>(drawn["points"])) {
                points.push_back(pointOf(vertex));
            }
            std::sort(points.begin(), points.end());
            EXPECT_EQ(points, wanted.points);
        }
    }

    // Only the findings that --checks names are drawn, and no view is made
    // for an object with nothing to show.
    Finished some = Run({"--no-progress", "--checks", "duplicate-edges,doubled-faces", "--html",
                         page.string(), file.string()});
    ASSERT_EQ(some.status, 0) << some.errors;
    const json data = PageData(ReadFile(page));
    ASSERT_EQ(data["views"].size(), 1u);
    // The view belongs to the object because of its doubled faces. The seam's reversed copies and
    // the unwelded vertices are in the file as before, but were not asked for and must not be
    // listed, even with no items.
    ASSERT_EQ(data["views"][0]["findings"].size(), 1u);
    EXPECT_EQ(data["views"][0]["findings"][0]["name"], "doubled-faces");
    // The lamina face has doubled faces, but this run looks only for duplicate edges and reversed
    // copies. With neither of them found, the page has no view at all.
    Finished none = Run({"--no-progress", "--checks", "duplicate-edges,reversed-copies", "--html",
                         page.string(), "examples/lamina_face.obj"});
    ASSERT_EQ(none.status, 0) << none.errors;
    EXPECT_EQ(PageData(ReadFile(page))["views"].size(), 0u);
}

// Feeds `bytes` to the FIFO `path` from a thread of its own, as a program
// writing into a named pipe: the reader's first opening gets them, and any
// later opening would wait for ever.
class FifoWriter {
public:
    // The thread starts inside the initialiser list and reads m_path, so m_path has to be declared
    // before m_writer: members are initialised in the order of their declaration. The bytes are
    // moved into the lambda and live as long as the thread does. Since the thread holds `this`,
    // the object has to stay where it was made.
    FifoWriter(const fs::path& path, std::string bytes)
        : m_path(path), m_writer([this, bytes = std::move(bytes)] {
              // Waits here until a reader opens the FIFO, which is why it needs a thread of its
              // own: the test has to go on and start that reader.
              const int fd = open(m_path.c_str(), O_WRONLY);
              if (fd >= 0) {
                  EXPECT_EQ(write(fd, bytes.data(), bytes.size()),
                            static_cast<ssize_t>(bytes.size()));
                  // Closing gives the reader the end of the file. Without it the program would go
                  // on waiting for more after the last byte.
                  close(fd);
              }
          }) {}

    // Lets the writer go even when nothing read the FIFO.
    ~FifoWriter() {
        // With O_NONBLOCK a FIFO opens for reading at once, even with no writer. That counts as a
        // reader and releases the thread if it is still waiting in its open; a join before this
        // could wait for ever.
        const int reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        // Kept open until the thread has finished. If the last reader went while the thread was
        // still writing, the write would raise SIGPIPE and end the whole test process.
        if (reader >= 0) {
            close(reader);
        }
    }

private:
    fs::path m_path;
    std::thread m_writer;
};

// A pipe gives its contents once, so the check, the overlay and the page must all work from a
// single reading. A second opening would wait for a writer that does not come, and WaitUnlessHung
// would end the run as hung. The copy is left out, with a warning, because the path is no regular
// file.
TEST_F(EndToEndTest, AFifoIsReadOnceWhateverTheOutputsAndGetsNoWeldedCopy) {
    const fs::path fifo = scratch / "piped.obj";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string mesh = ReadFile("examples/split_seam.obj");
    const fs::path page = scratch / "page.html";
    const fs::path fixed = scratch / "fixed";
    const fs::path overlays = scratch / "overlays";
    for (const char* jobs : {"-j1", "-j2"}) {
        for (const char* check : {"", "--check"}) {
            SCOPED_TRACE(std::string(jobs) + " " + check);
            // The outputs of the round before are removed, so that the overlay is not refused for
            // being there already and what is found afterwards comes from this round.
            fs::remove_all(fixed);
            fs::remove_all(overlays);
            fs::remove(page);
            std::vector<std::string> arguments = {jobs,          "--no-progress",  "--html",
                                                  page.string(), "--fix",          fixed.string(),
                                                  "--overlay",   overlays.string()};
            // The empty string stands for the round without --check. It is not passed on, since
            // the program would take an empty argument for the name of a file.
            if (*check) {
                arguments.push_back(check);
            }
            // A second file, so that -j2 starts jobs.
            arguments.push_back(fifo.string());
            arguments.push_back("examples/clean_cube.obj");
            Finished run;
            {
                // The braces end the writer's life before anything is compared. Its destructor
                // joins the thread, so the next round starts with no writer left on the FIFO.
                FifoWriter writer(fifo, mesh);
                run = Run(arguments);
            }
            // Duplicates are found, and a copy not written is no failure.
            EXPECT_EQ(run.status, *check ? 1 : 0) << run.errors;
            EXPECT_NE(run.output.find("Selected edges: 1 4 10 13\n"), std::string::npos)
                << run.output;
            EXPECT_NE(run.errors.find("warning: " + fifo.string() +
                                      ": no welded copy is written: it is not a regular file"),
                      std::string::npos)
                << run.errors;
            // Holds whether the folder for the copies was made and left empty or not made at all.
            EXPECT_EQ(FilesIn(fixed), std::vector<std::string>());
            // The overlay and the page come from what the check kept.
            EXPECT_EQ(FilesIn(overlays), std::vector<std::string>{"piped.duplicates.obj"});
            const json data = PageData(ReadFile(page));
            ASSERT_EQ(data["files"].size(), 2u);
            const json& object = data["files"][0]["objects"].at(0);
            // The two pairs are edges 1 with 10 and 4 with 13, the same as when the mesh is read
            // from its regular file, so the page had the whole of it.
            EXPECT_EQ(object["pairs"], 2);
            EXPECT_TRUE(object["view"].is_number()) << object;
        }
    }
}
