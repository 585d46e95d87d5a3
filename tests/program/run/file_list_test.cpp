// The files a run checks: folders walked in byte order, mesh files by their
// extension, links followed, each folder once, and file lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "file_list.h"
#include "mesh_file.h"

namespace {

namespace fs = std::filesystem;
using tessarin_host::FileList;
using tessarin_host::ListedFile;
using tessarin_host::ListFiles;
using tessarin_host::MeshFileError;
using tessarin_host::NamesInFileList;
using tessarin_host::ReadFileList;

class FileListTest : public testing::Test {
protected:
    void SetUp() override {
        root = fs::path(testing::TempDir()) /
               testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root);
        fs::current_path(root);
    }
    void TearDown() override { fs::current_path(fs::temp_directory_path()); }

    static void Touch(const fs::path& path) {
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path) << "v 0 0 0\n";
    }
    // Links need a privilege on Windows that a test run may lack.
    static bool Link(const fs::path& target, const fs::path& link) {
        std::error_code error;
        fs::create_symlink(target, link, error);
        return !error;
    }

    // Paths, each followed by " <problem>" when it has one.
    static std::vector<std::string> Shown(const FileList& list) {
        std::vector<std::string> shown;
        for (const ListedFile& file : list.files) {
            shown.push_back(file.path + (file.problem.empty() ? "" : " <" + file.problem + ">"));
        }
        return shown;
    }

    fs::path root;
};

TEST_F(FileListTest, AFolderGivesItsMeshFilesInByteOrderOfTheirPaths) {
    // '.' (0x2e) sorts before '/' (0x2f), and capitals before small letters.
    for (const char* file : {"assets/b.obj", "assets/a/z.off", "assets/a.obj", "assets/Zebra.OBJ",
                             "assets/a/deep/er/x.Off", "assets/notes.txt", "assets/a/mesh.obj.bak",
                             "assets/noextension", "assets/a/deep/.obj"}) {
        Touch(file);
    }
    fs::create_directories("assets/empty");
    FileList list = ListFiles({"assets"});
    // A name that is only the extension is a mesh file's too.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"assets/Zebra.OBJ", "assets/a.obj",
                                                     "assets/a/deep/.obj", "assets/a/deep/er/x.Off",
                                                     "assets/a/z.off", "assets/b.obj"}));
    EXPECT_EQ(list.skipped, 3u);
    EXPECT_TRUE(list.warnings.empty());
}

TEST_F(FileListTest, NamesKeepTheirOrderAndAFolderStandsWhereItIsNamed) {
    Touch("lib/b.obj");
    Touch("lib/a.obj");
    Touch("z.obj");
    Touch("readme.txt");
    FileList list = ListFiles({"z.obj", "lib/", "readme.txt", "missing.obj", "z.obj"});
    // A file named is checked whatever its name; one that is not there fails
    // when it is read.
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"z.obj", "lib/a.obj", "lib/b.obj",
                                                     "readme.txt", "missing.obj", "z.obj"}));
    EXPECT_EQ(list.skipped, 0u);
}

TEST_F(FileListTest, AFolderWithoutMeshFilesIsAWarning) {
    Touch("docs/readme.txt");
    fs::create_directories("void");
    FileList list = ListFiles({"docs", "void"});
    EXPECT_TRUE(list.files.empty());
    EXPECT_EQ(list.skipped, 1u);
    EXPECT_EQ(list.warnings, (std::vector<std::string>{"docs: no mesh file in this folder",
                                                       "void: no mesh file in this folder"}));
}

TEST_F(FileListTest, LinksAreFollowedAndNoFolderIsWalkedTwice) {
    Touch("tree/real/a.obj");
    Touch("elsewhere/b.obj");
    if (!Link(root / "elsewhere/b.obj", "tree/linked.obj") ||
        !Link(root / "tree", "tree/real/loop") || !Link(root / "tree/real", "tree/same")) {
        GTEST_SKIP() << "links cannot be made here";
    }
    ASSERT_TRUE(Link("nowhere", "tree/dangling.txt"));
    FileList list = ListFiles({"tree", "tree/real", "elsewhere"});
    // tree/real is reached three ways, and the loop leads back to tree: each
    // is walked once, by the first path that reaches it.
    std::vector<std::string> shown = Shown(list);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "tree/linked.obj");
    EXPECT_TRUE(shown[1] == "tree/real/a.obj" || shown[1] == "tree/same/a.obj") << shown[1];
    EXPECT_EQ(shown[2], "elsewhere/b.obj");
    EXPECT_EQ(list.skipped, 1u);
    EXPECT_TRUE(list.warnings.empty());
}

TEST_F(FileListTest, AChainOf2000FoldersIsWalkedToItsEndAndItsLoopOnce) {
#ifdef _WIN32
    GTEST_SKIP() << "a path of 4,000 characters needs long paths on Windows";
#endif
    // Level by level: made at once, the path is made absolute, past what a
    // path may hold.
    std::string bottom = "chain";
    ASSERT_TRUE(fs::create_directory(bottom));
    std::string middle;
    for (int depth = 0; depth < 2000; ++depth) {
        bottom += "/d";
        ASSERT_TRUE(fs::create_directory(bottom));
        if (depth == 999) {
            middle = bottom;
        }
    }
    std::ofstream(middle + "/half.obj") << "v 0 0 0\n";
    std::ofstream(bottom + "/end.obj") << "v 0 0 0\n";
    std::ofstream(bottom + "/notes.txt") << "v 0 0 0\n";
    // A loop from the bottom back to the top, when links can be made.
    const bool looped = Link(root / "chain", bottom + "/up");
    FileList list = ListFiles({"chain"});
    EXPECT_EQ(Shown(list), (std::vector<std::string>{bottom + "/end.obj", middle + "/half.obj"}));
    EXPECT_EQ(list.skipped, 1u);
    EXPECT_TRUE(list.warnings.empty());
    if (!looped) {
        GTEST_SKIP() << "links cannot be made here";
    }
}

TEST_F(FileListTest, EntriesThatCannotBeCheckedAreListedWithTheirProblem) {
    Touch("tree/good.obj");
    if (!Link("gone.obj", "tree/dangling.obj") || !Link("self", "tree/self")) {
        GTEST_SKIP() << "links cannot be made here";
    }
#ifndef _WIN32
    ASSERT_EQ(mkfifo("tree/pipe.obj", 0600), 0);
#endif
    FileList list = ListFiles({"tree"});
    std::vector<std::string> expected = {
        // Reading it says that it is not there, as for any missing file.
        "tree/dangling.obj",
        "tree/good.obj",
#ifndef _WIN32
        "tree/pipe.obj <not a regular file, so it is not read>",
#endif
    };
    std::vector<std::string> shown = Shown(list);
    ASSERT_EQ(shown.size(), expected.size() + 1);
    // A link to itself: whether it is a folder cannot be told.
    EXPECT_EQ(shown.back().rfind("tree/self <cannot tell whether this is a folder: ", 0), 0u)
        << shown.back();
    shown.pop_back();
    EXPECT_EQ(shown, expected);
}

TEST_F(FileListTest, AFileListNamesOnePathALine) {
    struct ListCase {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    };
    const ListCase cases[] = {
        {"empty", "", {}},
        {"no final line end", "a.obj\nb dir/c.off", {"a.obj", "b dir/c.off"}},
        {"line ends of Windows", "a.obj\r\nb.obj\r\n", {"a.obj", "b.obj"}},
        {"empty lines name nothing", "\n\na.obj\n\r\n\n", {"a.obj"}},
        {"spaces are part of the name", " a.obj \n", {" a.obj "}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NamesInFileList(c.text), c.names);
        // Read a byte at a time, a line end and its "\r" come apart.
        std::string_view rest = c.text;
        EXPECT_EQ(ReadFileList([&](char* into, std::size_t) {
                      const std::size_t got = rest.copy(into, 1);
                      rest.remove_prefix(got);
                      return got;
                  }),
                  c.names);
    }
}

TEST_F(FileListTest, AFileListEndsAtItsFirstFault) {
    struct FaultCase {
        const char* name;
        std::string text;
        std::size_t line;
        std::string error;
    };
    const std::string longest(tessarin_host::kLongestListedName, 'a');
    const FaultCase cases[] = {
        {"a NUL byte", std::string("a.obj\nb") + '\0' + ".obj\n", 2,
         "a NUL byte: this is not a text file"},
        {"a NUL byte after a name of the longest", longest + '\0', 1,
         "a NUL byte: this is not a text file"},
        {"a line one byte too long", "a.obj\n\n" + longest + "a", 3,
         "a line longer than 131072 bytes names no file"},
        {"a line one byte too long before its \"\\r\"", longest + "a\r\n", 1,
         "a line longer than 131072 bytes names no file"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            NamesInFileList(c.text);
            ADD_FAILURE() << "no error";
        } catch (const MeshFileError& error) {
            EXPECT_EQ(error.Line(), c.line);
            EXPECT_EQ(error.what(), c.error);
        }
    }
    // A name of the longest is a name.
    EXPECT_EQ(NamesInFileList(longest + "\r\n"), std::vector<std::string>{longest});
}

} // namespace
