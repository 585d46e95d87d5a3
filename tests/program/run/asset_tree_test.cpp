// The program on whole asset trees, as a pipeline runs it: folders and file
// lists, jobs that give what one run gives, the summary, relative
// thresholds, SARIF logs and --fail-on.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives an empty string for a file that cannot be opened. The polling helpers below rely on it for
// /proc files of processes that have ended.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the program started
    // next sees the whole file. What was there before is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

// Two quads side by side, 2 wide and 1 high, not welded along their shared
// edge: the right one starts `gap` to the right of the left one's edge.
std::string SeamWithGap(double gap) {
    // With a gap of 0.01 the right quad starts at x = 1.01, so its edge 5-8 lies 0.01 from the
    // left quad's edge 2-3; with 0 the two coincide. No vertex is shared, so the object has 4 + 4
    // = 8 edges.
    std::ostringstream text;
    text << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
         << "v " << 1 + gap << " 0 0\nv 2 0 0\nv 2 1 0\nv " << 1 + gap << " 1 0\n"
         << "f 1 2 3 4\nf 5 6 7 8\n";
    return text.str();
}

struct Finished {
    // The program's exit status, or 128 plus the signal's number if a signal ended it.
    int status;
    std::string output;
    std::string errors;
};

// The summary's seconds vary from run to run.
std::string WithoutSeconds(const std::string& errors) {
    // The pattern ends in a newline, so it takes the time at the end of the summary's line and
    // leaves other numbers alone.
    return std::regex_replace(errors, std::regex(", [0-9]+\\.[0-9]+ seconds\n"), ", S seconds\n");
}

// Each JSON line without its "seconds".
std::vector<json> Records(const std::string& output) {
    std::vector<json> records;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // A line that is not JSON throws, which fails the test; so the output may hold nothing but
        // records. The records keep the order in which they were written.
        json record = json::parse(line);
        record.erase("seconds");
        records.push_back(record);
    }
    return records;
}

class AssetTreeTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests name files as "examples/...", and the program inherits this folder, so these
        // names work and appear in its messages as given.
        fs::current_path(TESSARIN_SOURCE_DIR);
        scratch = fs::path(testing::TempDir()) /
                  ("asset_tree_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Emptied first: one test lists the whole folder, and others look for files that must not
        // be left from an earlier run.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        // Files as small as these are otherwise checked in the program
        // itself, whatever -j says.
        setenv("TESSARIN_JOBS_FOR_ANY_WORK", "1", 1);
    }

    // Runs the program through the shell: `arguments` as shell words,
    // `input` as the standard input.
    Finished Run(const std::string& arguments, const std::string& input = "/dev/null") {
        // Nothing is quoted, so that one string can hold several arguments; a path with a space in
        // it would be split. The output files have fixed names, so a second Run in a test replaces
        // the texts of the first, which the returned Finished already holds.
        const std::string command = std::string(TESSARIN_HOST_PATH) + " " + arguments + " < " +
                                    input + " > " + (scratch / "stdout").string() + " 2> " +
                                    (scratch / "stderr").string();
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                ReadText(scratch / "stdout"), ReadText(scratch / "stderr")};
    }

    // A tree of the examples, a malformed file, a file of another kind and
    // a folder of its own.
    fs::path Tree() {
        const fs::path tree = scratch / "tree";
        // Five good examples. Of these, clean_cube and the panel of two_parts have nothing to
        // report, which the quiet test relies on.
        for (const char* example : {"clean_cube.obj", "split_seam.obj", "two_parts.obj",
                                    "opposite_seam.obj", "split_diagonal.off"}) {
            WriteText(tree / "models" / example, ReadText(fs::path("examples") / example));
        }
        WriteText(tree / "models/broken.OBJ", "v 0 0 0\nf 1 2 3\n");
        WriteText(tree / "models/readme.txt", "not a mesh\n");
        // A copy of split_diagonal.off outside the models folder, with findings of its own, so the
        // figures expected below count that example twice.
        WriteText(tree / "a_first.off", ReadText("examples/split_diagonal.off"));
        return tree;
    }

    fs::path scratch;
};

TEST_F(AssetTreeTest, JobsGiveWhatOneRunGivesRecordForRecord) {
    const std::string tree = Tree().string();
    const char* formats[] = {"", "--json", "--quiet"};
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        // The run with one job is the reference that the others are compared with, for text, JSON
        // and quiet output alike.
        Finished one = Run(std::string("-j 1 ") + format + " " + tree);
        // The broken file alone makes the status 2; the other files are still checked and
        // reported.
        EXPECT_EQ(one.status, 2);
        EXPECT_NE(one.errors.find("broken.OBJ: line 2: vertex index 2 is out of range"),
                  std::string::npos)
            << one.errors;
        // The tree holds 7 mesh files, so 16 jobs are more than there is work for, and some have
        // nothing to do.
        for (const char* jobs : {"-j 2", "-j 3", "--jobs=16"}) {
            SCOPED_TRACE(jobs);
            Finished many = Run(std::string(jobs) + " " + format + " " + tree);
            EXPECT_EQ(many.status, one.status);
            if (std::string(format) == "--json") {
                // JSON is compared after the times are taken out, which differ between runs; the
                // text formats have no times in their output and have to match byte for byte.
                EXPECT_EQ(Records(many.output), Records(one.output));
            } else {
                EXPECT_EQ(many.output, one.output);
            }
            // The errors and the summary have to come in the same order too, although a job may
            // end before one that was given earlier files.
            EXPECT_EQ(WithoutSeconds(many.errors), WithoutSeconds(one.errors));
        }
    }
}

TEST_F(AssetTreeTest, AFolderIsCheckedInByteOrderAndTheSummaryCountsIt) {
    const std::string tree = Tree().string();
    const fs::path summary = scratch / "summary.json";
    Finished run = Run("--json --summary-json " + summary.string() + " " + tree);
    std::vector<std::string> files;
    // Records are per object: two_parts.obj holds two objects and appears twice, while broken.OBJ
    // gives no record, so 6 files make 7 entries.
    for (const json& record : Records(run.output)) {
        files.push_back(record["file"]);
    }
    // '_' (0x5f) sorts before 'm', 'b' before 'c', capitals first.
    const std::vector<std::string> expected = {tree + "/a_first.off",
                                               tree + "/models/clean_cube.obj",
                                               tree + "/models/opposite_seam.obj",
                                               tree + "/models/split_diagonal.off",
                                               tree + "/models/split_seam.obj",
                                               tree + "/models/two_parts.obj",
                                               tree + "/models/two_parts.obj"};
    EXPECT_EQ(files, expected);
    json counts = json::parse(ReadText(summary));
    EXPECT_TRUE(counts["seconds"].is_number());
    // The time is checked for its type and then removed, so that the rest can be compared whole.
    counts.erase("seconds");
    // Pairs: 1 in a_first, 1 in split_diagonal, 2 in split_seam and 1 in two_parts make 5, in 4
    // objects. Groups of unwelded vertices: 2 + 3 + 2 + 3 + 2 = 12, in 5 objects, opposite_seam
    // among them though it has no pair. The skipped file is readme.txt.
    EXPECT_EQ(counts, json::parse(R"({"filesChecked":6,"objects":7,"objectsWithDuplicates":4,
        "duplicatePairs":5,"filesFailed":1,"filesSkipped":1,"runsCancelled":0,"runsStopped":0,
        "filesNotChecked":0,"sarifResultsOmitted":0,"findings":{
        "reversed-copies":{"objects":1,"count":2},"doubled-faces":{"objects":0,"count":0},
        "unwelded-vertices":{"objects":5,"count":12},"zero-length-edges":{"objects":0,"count":0}}})"));

    Finished text = Run(tree);
    // The search for the newline starts before the one that ends the text, so what remains is the
    // last line. If there is no other newline, npos + 1 wraps to 0 and the whole text is taken.
    const std::string last =
        text.errors.substr(text.errors.rfind('\n', text.errors.size() - 2) + 1);
    EXPECT_EQ(WithoutSeconds(last),
              "6 files checked, 7 objects, 4 with duplicate edges, 5 duplicate pairs, 1 with "
              "reversed copies, 2 reversed copies, 5 with unwelded vertices, 12 unwelded vertex "
              "groups, 1 file failed, 1 file skipped, S seconds\n");
    // Without the program's own findings, the summary counts duplicate edges alone.
    Finished alone =
        Run("--checks duplicate-edges --summary-json " + summary.string() + " " + tree);
    const std::string aloneLast =
        alone.errors.substr(alone.errors.rfind('\n', alone.errors.size() - 2) + 1);
    EXPECT_EQ(WithoutSeconds(aloneLast), "6 files checked, 7 objects, 4 with duplicate edges, 5 "
                                         "duplicate pairs, 1 file failed, 1 file skipped, S "
                                         "seconds\n");
    // The same path as in the first run: the file was written anew and does not keep the earlier
    // findings.
    EXPECT_FALSE(json::parse(ReadText(summary)).contains("findings"));
}

TEST_F(AssetTreeTest, QuietShowsOnlyTheProblemsAndTheSummary) {
    const std::string tree = Tree().string();
    Finished run = Run("--quiet " + tree);
    EXPECT_EQ(run.status, 2);
    // One line per object with findings, in the order of the files. clean_cube and two_parts.panel
    // are silent, and the broken file is told on the error stream instead.
    EXPECT_EQ(
        run.output,
        tree + "/a_first.off: a_first: 1 duplicate pair, edges 2 3, 2 unwelded vertex groups\n" +
            tree +
            "/models/opposite_seam.obj: opposite_seam: 0 duplicate pairs, 2 reversed copies, 3 "
            "unwelded vertex groups\n" +
            tree +
            "/models/split_diagonal.off: split_diagonal: 1 duplicate pair, edges 2 3, 2 unwelded "
            "vertex groups\n" +
            tree +
            "/models/split_seam.obj: split_seam: 2 duplicate pairs, edges 1 4 10 13, 3 unwelded "
            "vertex groups\n" +
            tree +
            "/models/two_parts.obj: two_parts.split_strip: 1 duplicate pair, edges 1 7, 2 "
            "unwelded vertex groups\n");
    const std::string problem =
        "error: " + tree + "/models/broken.OBJ: line 2: vertex index 2 is out of range";
    // Searching backwards from position 0 can match at the start alone, so this asks that the
    // errors begin with the problem.
    EXPECT_EQ(run.errors.rfind(problem, 0), 0u) << run.errors;
    // Two lines in all: the problem and the summary.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2);
    EXPECT_NE(WithoutSeconds(run.errors)
                  .find("\n6 files checked, 7 objects, 4 with duplicate edges, 5 duplicate "
                        "pairs, 1 with reversed copies, 2 reversed copies, 5 with unwelded "
                        "vertices, 12 unwelded vertex groups, 1 file failed, 1 file skipped, S "
                        "seconds\n"),
              std::string::npos)
        << run.errors;
}

TEST_F(AssetTreeTest, AFileListNamesFilesAndFoldersAfterThoseNamed) {
    const fs::path tree = Tree();
    const fs::path list = scratch / "list.txt";
    // Holds what lists from several tools may hold: a line ended by CR and LF, an empty line, a
    // folder, and a last line without a newline.
    WriteText(list, (tree / "models/split_seam.obj").string() + "\r\n\n" +
                        (tree / "models").string() + "\n" + "examples/clean_cube.obj");
    auto filesOf = [](const Finished& run) {
        std::vector<std::string> files;
        for (const json& record : Records(run.output)) {
            files.push_back(record["file"]);
        }
        return files;
    };
    const std::string models = (tree / "models").string();
    // The file named on the command line comes first, then the list in its own order, with the
    // folder opened up at its place. split_seam.obj is there twice, by its own name and by its
    // folder: repeated files are checked again, not merged.
    const std::vector<std::string> expected = {
        "examples/split_diagonal.off", models + "/split_seam.obj",     models + "/clean_cube.obj",
        models + "/opposite_seam.obj", models + "/split_diagonal.off", models + "/split_seam.obj",
        models + "/two_parts.obj",     models + "/two_parts.obj",      "examples/clean_cube.obj"};
    EXPECT_EQ(filesOf(Run("--json examples/split_diagonal.off --files-from " + list.string())),
              expected);
    // The same list through the standard input, for which "-" stands, has to give the same files.
    EXPECT_EQ(filesOf(Run("--json examples/split_diagonal.off --files-from -", list.string())),
              expected);
    Finished missing = Run("--files-from " + (scratch / "none.txt").string());
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.errors, "error: the file list " + (scratch / "none.txt").string() +
                                  ": cannot open the file: No such file or directory\n");
}

TEST_F(AssetTreeTest, AFileListIsReadAsMeshFilesAreAndEndsAtItsFirstFault) {
    const fs::path list = scratch / "list.txt";
    const std::string shown = "error: the file list " + list.string();
    std::string many;
    for (int k = 0; k <= 1'000'000; ++k) {
        many += "a\n";
    }
    struct ListCase {
        const char* name;
        std::string arguments;
        std::string list;
        std::string error;
    };
    // The long line has 128 * 1024 + 1 = 131073 bytes, one over the limit. The NUL byte is on the
    // second line, after a good name, and /dev/zero has no end, so its reading has to stop at the
    // fault itself.
    const ListCase cases[] = {
        {"a folder", "--check --files-from examples", "",
         "error: the file list examples: cannot read the file: it is a directory\n"},
        {"a NUL byte, which ends the message no sooner", "--files-from " + list.string(),
         std::string("examples/clean_cube.obj\nexamples/sp") + '\0' + "lit_seam.obj\n",
         shown + ": line 2: a NUL byte: this is not a text file\n"},
        {"a line longer than any path", "--files-from " + list.string(),
         std::string(128 << 10, 'a') + "a\n",
         shown + ": line 1: a line longer than 131072 bytes "
                 "names no file\n"},
        {"endless zeros", "--files-from /dev/zero", "",
         "error: the file list /dev/zero: line 1: a NUL byte: this is not a text file\n"},
        {"more names than a run holds", "--files-from " + list.string(), many,
         shown + ": line 1000001: more than 1000000 names: split the list\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(list, c.list);
        Finished run = Run(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, c.error);
        // Not even the good names before the fault are checked: the list has to be read to its end
        // before the first file is begun.
        EXPECT_EQ(run.output, "");
    }

    // Endless names on the standard input end too, in bounded memory: less
    // than 1 GB at the peak of any process this test started.
    const std::string endless = "yes examples/clean_cube.obj | " + std::string(TESSARIN_HOST_PATH) +
                                " --files-from - > " + (scratch / "stdout").string() + " 2> " +
                                (scratch / "stderr").string();
    const int status = std::system(endless.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    struct rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1L << 20); // kilobytes
    EXPECT_EQ(ReadText(scratch / "stderr"),
              "error: the file list -: line 1000001: more than 1000000 names: split the list\n");

    // A list that names nothing checks nothing, and says so.
    WriteText(list, "\n\r\n");
    Finished empty = Run("--check --files-from " + list.string());
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.errors.rfind("warning: the file list " + list.string() + " names no file\n", 0),
              0u)
        << empty.errors;
}

TEST_F(AssetTreeTest, FilesThatWereMisreadAreToldWhatTheyAre) {
    WriteText(scratch / "upper.stl", "SOLID upper\n FACET NORMAL 0 0 1\n  OUTER LOOP\n"
                                     "   VERTEX 0 0 0\n   VERTEX 1 0 0\n   VERTEX 0 1 0\n"
                                     "  ENDLOOP\n ENDFACET\nENDSOLID upper\n");
    // The length is passed because the text holds NUL bytes, at which a plain literal would end.
    // The header gives the size 0x20 = 32, which is the 12 bytes here and the 20 zeros after them,
    // so the magic is the one thing wrong.
    WriteText(scratch / "magic.glb",
              std::string("glTX\2\0\0\0\x20\0\0\0", 12) + std::string(20, '\0'));
    // Each vertex has just one coordinate that is not finite, in turn x, y and z; that is enough
    // to keep it out of the bounding box, which is left empty.
    WriteText(scratch / "nan.obj", "v nan 0 0\nv 1 nan 0\nv 0 1 inf\nf 1 2 3\n");
    const fs::path notAFolder = scratch / "file";
    // A plain file where a folder is needed, so that making "copies" inside it fails.
    WriteText(notAFolder, "");
    struct MessageCase {
        const char* name;
        std::string arguments;
        int status;
        std::string message;
    };
    const MessageCase cases[] = {
        {"an upper-case ASCII STL file", (scratch / "upper.stl").string(), 0,
         "upper.upper (3 edges"},
        {"a binary glTF file with a wrong magic", (scratch / "magic.glb").string(), 2,
         (scratch / "magic.glb").string() +
             ": not a glTF file that can be read: its first bytes are binary, but do not begin "
             "with \"glTF\", as those of a binary glTF file do\n"},
        {"a relative threshold on an object of no finite vertex",
         "--threshold-rel 0.01 " + (scratch / "nan.obj").string(), 0,
         "warning: " + (scratch / "nan.obj").string() +
             ": nan: its bounding box is empty, since none of its vertices has three finite "
             "coordinates, so it is checked at 0.01 itself\n"},
        {"a folder for the welded copies that cannot be made",
         "--fix " + (notAFolder / "copies").string() + " examples/split_seam.obj", 2,
         "error: examples/split_seam.obj: cannot write the welded copy " +
             (notAFolder / "copies" / "split_seam.obj").string() + ": cannot make the folder " +
             (notAFolder / "copies").string() + ": Not a directory\n"},
        {"a SARIF log that locates no edge",
         "--format sarif --max-locations 0 examples/split_seam.obj", 0,
         "\"split_seam: 2 duplicate edge pairs at threshold 0.001; 0 of 4 edges located\""},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Finished run = Run("--no-progress " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // Both streams are searched together, since the cases differ in where their message goes:
        // a heading is output, a warning is an error text.
        EXPECT_NE((run.output + run.errors).find(c.message), std::string::npos)
            << run.output << run.errors;
    }
}

TEST_F(AssetTreeTest, ALogOrAPageThatCannotBeWrittenWholeLeavesTheFileThereAsItWas) {
    const std::string sarif = (scratch / "run.sarif").string();
    const std::string page = (scratch / "run.html").string();
    const std::string summary = (scratch / "run.json").string();
    // All three files exist beforehand, so that a write that fails has something it could spoil.
    for (const std::string& output : {sarif, page, summary}) {
        WriteText(output, "before\n");
    }
    // Files of at most 1 KB, and the signal that a longer write gives
    // ignored: the write fails, as on a full disk.
    const std::string limited = "trap '' XFSZ; ulimit -f 2; " + std::string(TESSARIN_HOST_PATH) +
                                " --no-progress --format sarif --output " + sarif + " --html " +
                                page + " examples/split_seam.obj 2> " +
                                (scratch / "stderr").string();
    const int status = std::system(limited.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    const std::string errors = ReadText(scratch / "stderr");
    EXPECT_NE(errors.find("error: cannot write the SARIF log to " + sarif + ": File too large\n"),
              std::string::npos)
        << errors;
    // Both failures are told: the log that could not be written does not keep the page from being
    // tried.
    EXPECT_NE(errors.find("error: cannot write the HTML report to " + page + ": File too large\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(ReadText(sarif), "before\n");
    EXPECT_EQ(ReadText(page), "before\n");
    // Written whole, a new file takes the old one's place: another name of
    // the old file keeps it.
    fs::create_hard_link(summary, scratch / "kept.json");
    Finished run = Run("--format sarif --output " + sarif + " --html " + page + " --summary-json " +
                       summary + " examples/split_seam.obj");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(json::parse(ReadText(sarif))["version"], "2.1.0");
    EXPECT_EQ(ReadText(page).rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(json::parse(ReadText(summary))["filesChecked"], 1);
    EXPECT_EQ(ReadText(scratch / "kept.json"), "before\n");
    // The folder's whole content is compared, so a temporary file left behind by the failed run or
    // the good one would show. The names are sorted because a directory is listed in no fixed
    // order.
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"kept.json", "run.html", "run.json", "run.sarif",
                                              "stderr", "stdout"}));
}

TEST_F(AssetTreeTest, AFolderWithoutMeshFilesIsAWarningAndNoFailure) {
    WriteText(scratch / "docs/readme.txt", "text\n");
    Finished run = Run((scratch / "docs").string());
    // Nothing to check is no failure: the warning comes first, and the summary counts the text
    // file as skipped.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors.rfind(
                  "warning: " + (scratch / "docs").string() + ": no mesh file in this folder\n", 0),
              0u)
        << run.errors;
    EXPECT_NE(WithoutSeconds(run.errors)
                  .find("\n0 files checked, 0 objects, 0 with duplicate edges, 0 duplicate "
                        "pairs, 0 files failed, 1 file skipped, S seconds\n"),
              std::string::npos)
        << run.errors;
}

// The jobs that a program runs now, by their process ids.
std::vector<pid_t> JobsOf(pid_t program) {
    std::vector<pid_t> jobs;
    // The kernel lists children by the thread that started them, and this asks for the main
    // thread's. A program that has ended gives an empty text and so no jobs.
    std::istringstream children(ReadText("/proc/" + std::to_string(program) + "/task/" +
                                         std::to_string(program) + "/children"));
    for (pid_t child; children >> child;) {
        jobs.push_back(child);
    }
    return jobs;
}

// Whether a process has a file open.
bool HasOpen(pid_t process, const fs::path& file) {
    std::error_code error;
    // With the error code, a process that has just ended or may not be looked into gives no
    // entries instead of an exception. A link that cannot be read gives an empty path, which
    // equals no file.
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        if (fs::read_symlink(entry.path(), error) == file) {
            return true;
        }
    }
    return false;
}

// The bytes a process has read so far, from any file.
std::uintmax_t BytesRead(pid_t process) {
    std::istringstream io(ReadText("/proc/" + std::to_string(process) + "/io"));
    std::string field;
    std::uintmax_t bytes = 0;
    // The first line of the file is "rchar:" and a count, which includes what is read from pipes.
    // Without that line the answer is 0, so a process that has ended looks like one that read
    // nothing.
    io >> field >> bytes;
    return field == "rchar:" ? bytes : 0;
}

// The program checks FIFOs among other files; `during` runs once as many
// processes as there are FIFOs wait on one (the program or its jobs), with
// their ids, and the program's output and errors come back once it ends.
class HeldFileTest : public AssetTreeTest {
protected:
    // Starts the program, waits until the FIFOs are being waited on, calls `during` and then
    // collects the program. `during` has to end the waiting, by writing to the FIFOs or by
    // killing, or the program is killed after about 10 seconds and the test fails.
    Finished
    RunHolding(const std::string& arguments, const std::vector<fs::path>& fifos,
               const std::function<void(pid_t program, std::vector<pid_t> holders)>& during) {
        for (const fs::path& fifo : fifos) {
            EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        }
        // With exec the shell becomes the program, so the id that fork returns is the program's
        // own. The signals and the /proc lookups would otherwise reach the shell.
        const std::string command = "exec " + std::string(TESSARIN_HOST_PATH) + " " + arguments +
                                    " > " + (scratch / "stdout").string() + " 2> " +
                                    (scratch / "stderr").string() + " < /dev/null";
        pid_t program = fork();
        if (program == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            // Leaves without running the exit handlers or flushing the buffers that the child has
            // copied from the test.
            _exit(127);
        }
        std::vector<pid_t> holders;
        // At most 200 rounds of 50 ms, about 10 seconds, and no longer than until as many
        // processes wait as there are FIFOs.
        for (int k = 0; k < 200 && holders.size() < fifos.size(); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::vector<pid_t> processes = JobsOf(program);
            processes.push_back(program);
            // Counted afresh in each round: a job may have ended or begun since the last one.
            holders.clear();
            for (pid_t process : processes) {
                // Opening a FIFO for reading waits for a writer.
                bool holds =
                    ReadText("/proc/" + std::to_string(process) + "/wchan") == "wait_for_partner";
                for (const fs::path& fifo : fifos) {
                    holds = holds || HasOpen(process, fifo);
                }
                if (holds) {
                    holders.push_back(process);
                }
            }
        }
        // An expectation and not an assertion: the program is running and still has to be
        // collected below, and an assertion cannot return from a function that gives a value.
        EXPECT_EQ(holders.size(), fifos.size()) << "not every FIFO was waited on";
        during(program, holders);
        int status = 0;
        // waitpid with WNOHANG gives 0 while the program runs. Once it has ended, the call
        // collects it, and its status is kept for the result.
        for (int k = 0; k < 200 && waitpid(program, &status, WNOHANG) == 0; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // 0 here means that the program is still running. If the loop has collected it already,
        // there is no such child any more and the call gives -1.
        if (waitpid(program, &status, WNOHANG) == 0) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
            ADD_FAILURE() << "the program did not end";
        }
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                ReadText(scratch / "stdout"), ReadText(scratch / "stderr")};
    }
};
TEST_F(HeldFileTest, AKilledJobIsAnErrorForTheFileItChecked) {
    // The job holds the files after the FIFO too: another job checks them.
    const fs::path fifo = scratch / "waiting.obj";
    const std::string files = "examples/clean_cube.obj " + fifo.string() +
                              " examples/split_seam.obj examples/two_parts.obj";
    Finished run = RunHolding("-j 2 " + files, {fifo},
                              [](pid_t, std::vector<pid_t> job) { kill(job.at(0), SIGKILL); });
    EXPECT_EQ(run.status, 2);
    // The same files without the FIFO, checked in one process: the reports after the kill have to
    // be these, in the same order, with none lost or given twice.
    Finished alone = Run("-j 1 examples/clean_cube.obj examples/split_seam.obj "
                         "examples/two_parts.obj");
    EXPECT_EQ(run.output, alone.output);
    EXPECT_NE(run.errors.find("error: " + fifo.string() +
                              ": the job checking it was killed by signal 9 (Killed)\n"),
              std::string::npos)
        << run.errors;
    // The killed job's file is the one that failed. The others give 3 files with 4 objects, 2 + 1
    // = 3 pairs and 3 + 2 = 5 groups of unwelded vertices.
    EXPECT_NE(WithoutSeconds(run.errors)
                  .find("3 files checked, 4 objects, 2 with duplicate edges, 3 duplicate "
                        "pairs, 2 with unwelded vertices, 5 unwelded vertex groups, 1 file "
                        "failed"),
              std::string::npos)
        << run.errors;
}

TEST_F(HeldFileTest, TheFirstCtrlCCancelsTheJobsRunsAndBeginsNoOtherFile) {
    // Each job waits on a FIFO, one file to each job in turn, and holds
    // some of the others unbegun. Only once the cancel has reached both
    // does a mesh come through the FIFOs: both runs are cancelled as they
    // start, and none of the other files is checked.
    const std::vector<fs::path> fifos = {scratch / "waiting.obj", scratch / "held.obj"};
    std::string files = fifos[0].string() + " " + fifos[1].string();
    for (int k = 0; k < 10; ++k) {
        files += " examples/split_seam.obj";
    }
    const fs::path summary = scratch / "summary.json";
    Finished run = RunHolding(
        "-j 2 --json --summary-json " + summary.string() + " " + files, fifos,
        [&](pid_t program, std::vector<pid_t> jobs) {
            // Taken before the signal, so that a growth afterwards shows that a job has read the
            // cancel.
            std::vector<std::uintmax_t> before;
            for (pid_t job : jobs) {
                before.push_back(BytesRead(job));
            }
            // Sent to the program alone, not to its group as a terminal would: the jobs can learn
            // of the cancel only from the program.
            kill(program, SIGINT);
            // A job waiting on a FIFO reads nothing but the cancel.
            for (std::size_t k = 0; k < jobs.size(); ++k) {
                // Waits up to 2 seconds for each job. Without this, the meshes could come through
                // the FIFOs before the cancel, and the runs would finish as usual.
                for (int wait = 0; wait < 200 && BytesRead(jobs[k]) == before[k]; ++wait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                EXPECT_GT(BytesRead(jobs[k]), before[k]) << "the cancel did not reach a job";
            }
            for (const fs::path& fifo : fifos) {
                // Opening for writing waits for a reader and lets the job's own open return;
                // closing gives it the end of the file. With a gap of 0 the mesh has a duplicate
                // pair, so a run that was not cancelled would report one.
                std::ofstream(fifo) << SeamWithGap(0);
            }
        });
    EXPECT_EQ(run.status, 2);
    std::vector<json> records = Records(run.output);
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(records[k]["file"], fifos[k].string());
        // The seam's pair is not found, which shows that the cancel took hold before the scan and
        // not during it.
        EXPECT_EQ(records[k]["messageBox"]["text"],
                  "Checking object : " + fifos[k].stem().string() +
                      "\n\nNo duplicate edges found.");
        EXPECT_EQ(records[k]["cancelled"], true);
    }
    json counts = json::parse(ReadText(summary));
    EXPECT_EQ(counts["runsCancelled"], 2);
    // The two files begun count as cancelled runs and the 10 copies of split_seam.obj as not
    // checked, so that 2 + 10 accounts for the files named.
    EXPECT_EQ(counts["filesNotChecked"], 10);
}

TEST_F(HeldFileTest, AFewSmallFilesAreCheckedInTheProgramItself) {
    // Starting jobs would cost more than the check: the program itself
    // waits on the FIFO, and starts no job.
    const fs::path fifo = scratch / "waiting.obj";
    // Takes back what SetUp set, so that the program's own choice for small work is tested, in
    // spite of -j 4.
    unsetenv("TESSARIN_JOBS_FOR_ANY_WORK");
    pid_t holder = 0;
    Finished run = RunHolding("-j 4 --json " + fifo.string() + " examples/split_seam.obj", {fifo},
                              [&](pid_t program, std::vector<pid_t> holders) {
                                  // Kept at 0 if the process that waits is not the program; the
                                  // check after the run then tells it.
                                  holder = holders.at(0) == program ? program : 0;
                                  EXPECT_TRUE(JobsOf(program).empty());
                                  // Lets the program go on: until the mesh is written, it stays in
                                  // its open and the run cannot end.
                                  std::ofstream(fifo) << SeamWithGap(0);
                              });
    EXPECT_NE(holder, 0) << "a job waited on the FIFO";
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<json> records = Records(run.output);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["file"], "examples/split_seam.obj");
}

// Two-corner faces that a weld under 0.1 closes one pair per round, far
// from the origin in thresholds, so that each round searches every edge:
// 8,000 rounds take a minute.
std::string SlowWeldChain() {
    std::ostringstream text;
    // Doubles near 1e12 lie about 0.0001 apart, so the offsets of 0.05 and 0.09 survive there, but
    // only if written with 17 digits. With the usual 6, a vertex at 1e12 + 0.09 would read back as
    // 1e12.
    text.precision(17);
    const double far = 1e12;
    // The counter lives in the lambda and starts at 1 for the first vertex, so the value returned
    // is the number that an OBJ face uses.
    auto vertex = [&, count = 0](double x) mutable {
        text << "v " << far + x << " 0 0\n";
        return ++count;
    };
    const int origin = vertex(0);
    // Origin and tail are 0.09 apart, under the threshold of 0.1, and the two vertices at 1
    // coincide, so the first two edges are duplicates from the start.
    int tail = vertex(0.09);
    const int one = vertex(1);
    const int otherOne = vertex(1);
    text << "f " << origin << " " << one << "\nf " << tail << " " << otherOne << "\n";
    for (int link = 1; link < 8000; ++link) {
        const int end = vertex(5.0 * link);
        // The tails lie in turn at 0.09 and -0.05, which is 0.14 apart and too far to match. Once
        // the tail before it is welded onto the origin at 0, the next one is 0.05 or 0.09 away and
        // its pair appears. So no round can find more than the next link.
        const int next = vertex(link % 2 ? -0.05 : 0.09);
        const int otherEnd = vertex(5.0 * link);
        text << "f " << tail << " " << end << "\nf " << next << " " << otherEnd << "\n";
        tail = next;
    }
    return text.str();
}

TEST_F(AssetTreeTest, ACtrlCCancelsTheWeldInAJob) {
    // The slow chain is named first and a small file after it, so that with -j 2 the chain is
    // welded in a job while the program waits for the signal.
    WriteText(scratch / "chain.obj", SlowWeldChain());
    const fs::path copies = scratch / "fixed";
    // The command's duplicates alone: welded as unwelded vertices, the
    // chain's groups would all be joined in its first round.
    const std::string command =
        "exec " + std::string(TESSARIN_HOST_PATH) +
        " -j 2 --no-progress --threshold 0.1 --checks duplicate-edges --fix " + copies.string() +
        " " + (scratch / "chain.obj").string() + " examples/clean_cube.obj > " +
        (scratch / "stdout").string() + " 2> " + (scratch / "stderr").string() + " < /dev/null";
    pid_t program = fork();
    if (program == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    // The chain's heading comes before its check, which takes some
    // milliseconds; its weld then takes a minute.
    for (int k = 0; k < 200 && ReadText(scratch / "stdout").find("chain") == std::string::npos;
         ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The heading is out before the check begins. A second more takes the job past the check and
    // into the weld, which is what the signal has to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(program, SIGINT);
    int status = 0;
    // The limit of about 10 seconds is far under the weld's minute, so a weld that ran on to its
    // end could not pass for a cancelled one.
    for (int k = 0; k < 200 && waitpid(program, &status, WNOHANG) == 0; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(program, &status, WNOHANG) == 0) {
        kill(program, SIGKILL);
        // The program is collected before FAIL leaves the test, so that it does not go on running
        // behind the tests that follow.
        waitpid(program, &status, 0);
        FAIL() << "the weld went on after the Ctrl-C";
    }
    // The program has to end by itself, with a status; being ended by the signal would leave no
    // room for the message expected below.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // A weld cut short leaves no file, rather than one with a part of the vertices joined.
    EXPECT_FALSE(fs::exists(copies / "chain.obj"));
    const std::string errors = ReadText(scratch / "stderr");
    EXPECT_NE(errors.find("error: " + (scratch / "chain.obj").string() + ": the welded copy " +
                          (copies / "chain.obj").string() +
                          " is not written: the weld of chain was cancelled\n"),
              std::string::npos)
        << errors;
}

TEST_F(AssetTreeTest, ARelativeThresholdScalesWithEachObject) {
    // 2 wide and 1 high: the diagonal is the square root of 5.
    WriteText(scratch / "seam.obj", SeamWithGap(0.01));
    // One point: a diagonal of 0.
    WriteText(scratch / "point.obj", "v 1 1 1\nf 1 1 1\n");
    // About 2.236, so the three fractions give thresholds of about 0.0022, 0.0112 and 0.0224. The
    // gap of 0.01 lies between the first and the second, which is why only the first finds
    // nothing.
    const double diagonal = std::sqrt(5.0);
    struct RelativeCase {
        const char* fraction;
        double threshold;
        const char* found;
    };
    const RelativeCase cases[] = {
        {"0.001", 0.001 * diagonal, "No duplicate edges found."},
        {"0.005", 0.005 * diagonal, "Found : 1 duplicate edge[s]."},
        {"1e-2", 0.01 * diagonal, "Found : 1 duplicate edge[s]."},
    };
    for (const RelativeCase& c : cases) {
        SCOPED_TRACE(c.fraction);
        Finished run =
            Run(std::string("--json --threshold-rel ") + c.fraction + " " +
                (scratch / "seam.obj").string() + " " + (scratch / "point.obj").string());
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<json> records = Records(run.output);
        ASSERT_EQ(records.size(), 2u);
        // Compared for equality: the threshold is the fraction times the diagonal in doubles, and
        // the JSON has to carry all of its digits.
        EXPECT_EQ(records[0]["threshold"].get<double>(), c.threshold);
        EXPECT_EQ(records[0]["messageBox"]["text"],
                  std::string("Checking object : seam\n\n") + c.found);
        // With a diagonal of 0 the product would be a threshold of 0, so the fraction is used as
        // it stands. The run warns of it and still ends with 0.
        EXPECT_EQ(records[1]["threshold"].get<double>(), std::stod(c.fraction));
        EXPECT_NE(run.errors.find("warning: " + (scratch / "point.obj").string() +
                                  ": point: its bounding box diagonal is 0, so it is checked at "),
                  std::string::npos)
            << run.errors;
    }
    Finished text = Run("--threshold-rel 0.005 " + (scratch / "seam.obj").string());
    // The text report shows the threshold in use, 0.005 times the diagonal, with the digits needed
    // to read it back, and not the fraction that was given.
    EXPECT_NE(text.output.find("seam (8 edges)\nThreshold: 0.011180339887498949\n"),
              std::string::npos)
        << text.output;
}

TEST_F(AssetTreeTest, UsageErrorsSayWhatIsWrong) {
    struct UsageCase {
        std::string arguments;
        // A part of the message, enough to name the option or the value at fault; the rest of the
        // wording is free.
        std::string message;
    };
    const std::string seam = "examples/split_seam.obj";
    const UsageCase cases[] = {
        {"--threshold 0.1 --threshold-rel 0.1 " + seam, "excludes"},
        {"--threshold-rel 0 " + seam, "\"0\" is not a positive number"},
        {"--threshold-rel -1 " + seam, "\"-1\" is not a positive number"},
        {"--threshold-rel nan " + seam, "is not"},
        {"--threshold-rel abc " + seam, "\"abc\" is not a number"},
        {"-j 0 " + seam, "--jobs"},
        {"--format xml " + seam, "--format"},
        {"--json --format sarif " + seam, "excludes"},
        {"--fail-on 0 " + seam, "--fail-on"},
        {"--output " + seam + " " + seam,
         "error: --output " + seam + " names a file that is checked"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        Finished run = Run(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // Wrong usage is found before anything is checked, so not one report comes out, although
        // the seam file named is a good one.
        EXPECT_EQ(run.output, "");
    }
    // The last case named this example as the output. Its first characters have to be there still:
    // the program must refuse before it opens the file for writing.
    EXPECT_EQ(ReadText(seam).substr(0, 5), "# A 2");
}

TEST_F(AssetTreeTest, FailOnSetsHowManyPairsFailTheCheck) {
    struct FailCase {
        std::string arguments;
        int status;
    };
    // split_seam has 2 pairs, split_diagonal 1.
    const FailCase cases[] = {
        {"--checks duplicate-edges --check examples/split_seam.obj", 1},
        {"--checks duplicate-edges --check --fail-on 2 examples/split_seam.obj", 1},
        {"--checks duplicate-edges --check --fail-on 3 examples/split_seam.obj", 0},
        {"--checks duplicate-edges --check --fail-on 2 examples/split_diagonal.off "
         "examples/clean_cube.obj",
         0},
        {"--fail-on 1 examples/split_seam.obj", 0},
        // With every finding: split_seam's 3 groups of unwelded vertices
        // fail at 3, not at 4; opposite_seam's 2 reversed copies and 3
        // groups, though it has no pair.
        {"--check --fail-on 3 examples/split_seam.obj", 1},
        {"--check --fail-on 4 examples/split_seam.obj", 0},
        {"--check --fail-on 3 examples/opposite_seam.obj", 1},
        {"--check --checks duplicate-edges,reversed-copies --fail-on 3 "
         "examples/opposite_seam.obj",
         0},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Status 1 stands for findings, apart from the 2 of errors. Without --check, --fail-on
        // alone fails nothing. The limit is held against each finding by itself: split_seam has 2
        // pairs and 3 groups, 5 together, and still passes at 4.
        EXPECT_EQ(Run(c.arguments).status, c.status);
    }
}

TEST_F(AssetTreeTest, ASarifLogPlacesEachDuplicateEdgeOnItsFace) {
    const fs::path tree = Tree();
    const fs::path log = scratch / "run.sarif";
    // split_seam.obj is named before the tree, so its result is the first in the log, where the
    // test looks for it.
    Finished run = Run("--format sarif --output " + log.string() + " examples/split_seam.obj " +
                       tree.string());
    // The tree's broken file sets the status; the log is written all the same, and nothing goes to
    // the standard output.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    const std::string check = std::string(TESSARIN_SOURCE_DIR) + "/tests/sarif/check-sarif.js " +
                              log.string() + " > " + (scratch / "check").string() + " 2>&1";
    // The log is first held against the checking script; what the script says is shown if it
    // refuses.
    EXPECT_EQ(std::system(check.c_str()), 0) << ReadText(scratch / "check");

    json sarif = json::parse(ReadText(log));
    const json& results = sarif["runs"][0]["results"];
    ASSERT_FALSE(results.empty());
    const json& seam = results[0];
    EXPECT_EQ(seam["ruleId"], "duplicate-edges");
    EXPECT_EQ(seam["properties"]["object"], "split_seam");
    std::vector<std::string> places;
    for (const json& location : seam["locations"]) {
        const json& physical = location["physicalLocation"];
        EXPECT_EQ(physical["artifactLocation"]["uri"], "examples/split_seam.obj");
        EXPECT_EQ(physical["artifactLocation"]["uriBaseId"], "%SRCROOT%");
        places.push_back(
            location["message"]["text"].get<std::string>() + " line " +
            std::to_string(physical.value("region", json::object()).value("startLine", 0)));
    }
    // The faces of examples/split_seam.obj stand on lines 22 to 25.
    // Each names the other edge of its pair.
    EXPECT_EQ(places, (std::vector<std::string>{
                          "edge 1 (vertices 2 and 3), duplicate of edge 10 line 22",
                          "edge 4 (vertices 3 and 6), duplicate of edge 13 line 23",
                          "edge 10 (vertices 7 and 10), duplicate of edge 1 line 24",
                          "edge 13 (vertices 10 and 12), duplicate of edge 4 line 25"}));
    // Counted over all the results, because the file that could not be read has one of its own, in
    // the same log as the findings.
    int unreadable = 0;
    for (const json& result : results) {
        unreadable += result["ruleId"] == "unreadable-mesh-file" ? 1 : 0;
    }
    EXPECT_EQ(unreadable, 1);

    // At most --max-locations of them.
    run = Run("--format sarif --max-locations 1 examples/split_seam.obj");
    EXPECT_EQ(run.status, 0);
    json capped = json::parse(run.output);
    EXPECT_EQ(capped["runs"][0]["results"][0]["locations"].size(), 1u);
    // The cap shortens the list of places and not the finding: the text still counts both pairs
    // and their 4 edges, and says how many were located.
    EXPECT_EQ(capped["runs"][0]["results"][0]["message"]["text"],
              "split_seam: 2 duplicate edge pairs at threshold 0.001; 1 of 4 edges located");
    // 100 by default, what code scanning shows, and never past its 1,000.
    EXPECT_EQ(Run("--format sarif --max-locations 1000 examples/split_seam.obj").status, 0);
    run = Run("--format sarif --max-locations 1001 examples/split_seam.obj");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("at most 1000"), std::string::npos) << run.errors;
}

TEST_F(AssetTreeTest, OnATerminalTheBarShowsTheFilesDoneInJobs) {
    // Without script(1) there is no terminal to draw on, and the test is skipped rather than
    // failed.
    if (std::system("script --version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no script(1) to give the program a terminal";
    }
    const fs::path terminal = scratch / "terminal";
    // script(1) runs the program on a pseudo-terminal and copies what it
    // writes there.
    const std::string command = std::string("script -qec '") + TESSARIN_HOST_PATH +
                                " -j 2 examples/split_seam.obj examples/two_parts.obj "
                                "examples/clean_cube.obj' /dev/null > " +
                                terminal.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string drawn = ReadText(terminal);
    // The bar is drawn over itself from the start of the line, so it is looked for after a
    // carriage return; "/3" is the number of files named.
    EXPECT_NE(drawn.find("\rfiles "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("/3"), std::string::npos) << drawn;
    // The reports are those of one run, the bar erased around them.
    EXPECT_NE(drawn.find("Selected edges: 1 4 10 13"), std::string::npos) << drawn;
}

} // namespace
