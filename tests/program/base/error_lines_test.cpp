// The error and warning lines: their text, and their writing to a stream
// that takes them or does not.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "error_lines.h"

namespace {

using tessarin_host::ErrorLine;
using tessarin_host::WarningLine;
using tessarin_host::WriteErrorLine;
using tessarin_host::WriteWarningLine;

// The file is open for update and was last written to, and C requires a reposition between a write
// and a read, so the rewind comes first. It also makes the text start at the first byte. `c` is an
// int so that EOF stays distinct from the byte 0xFF.
std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text += static_cast<char>(c);
    }
    return text;
}

TEST(ErrorLinesTest, EachLineIsItsLeadTheTextAndOneLineFeed) {
    EXPECT_EQ(ErrorLine("a.obj: line 3: \"x\" is not a number"),
              "error: a.obj: line 3: \"x\" is not a number\n");
    EXPECT_EQ(WarningLine("the file list - names no file"),
              "warning: the file list - names no file\n");
    // An empty text still gives the lead with its space, and the line feed.
    EXPECT_EQ(ErrorLine(""), "error: \n");
    EXPECT_EQ(WarningLine(""), "warning: \n");
}

TEST(ErrorLinesTest, AStreamGetsTheWholeLine) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteErrorLine(file, "cannot create out.sarif: Permission denied"));
    EXPECT_TRUE(WriteWarningLine(file, "b.ply: 2 faces have fewer than 3 corners"));
    // Both lines went to one stream, so comparing the whole content also shows that the second
    // follows the first with nothing between or after them.
    EXPECT_EQ(Contents(file), "error: cannot create out.sarif: Permission denied\n"
                              "warning: b.ply: 2 faces have fewer than 3 corners\n");
    std::fclose(file);
}

TEST(ErrorLinesTest, AStreamThatTakesNothingIsSaid) {
    // Opened for reading only: every write to it fails.
    const std::string path = testing::TempDir() + "error_lines_read_only";
    // Opening with "w" creates the file, since opening with "r" fails on a missing one.
    std::FILE* created = std::fopen(path.c_str(), "w");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    std::FILE* readOnly = std::fopen(path.c_str(), "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(WriteErrorLine(readOnly, "x"));
    EXPECT_FALSE(WriteWarningLine(readOnly, "x"));
    std::fclose(readOnly);
    std::remove(path.c_str());
}

} // namespace
