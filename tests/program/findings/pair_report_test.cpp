// The pairs as the reports show them: both edges with their vertices as the
// file numbers them and the place of their first face, and how far apart
// the two lie.
#include <gtest/gtest.h>

#include "pair_report.h"

namespace {

using tessarin_host::EdgeInFile;
using tessarin_host::FacePlace;
using tessarin_host::PairInFile;

// Fills in an object's duplicates by hand and has PairsInFile place them. The vertices in `found`
// count from 0 and come back counted from 1: edge 1, over vertices 1 and 2, is expected as 2 and
// 3.
TEST(PairReportTest, EdgesArePlacedAsTheFileNumbersThem) {
    tessarin_host::ObjectDuplicates found;
    // An entry holds an edge's two vertices and its first polygon. Edge 0 is in no pair, so the
    // pair's numbers 1 and 2 have to be looked up as places in this list.
    found.edges = {{{0, 1}, 0}, {{1, 2}, 0}, {{3, 4}, 5}};
    found.pairs = {{{1, 2}, 0.0005}};
    found.pairCount = 1;
    // Polygon k of the file stands on line 10 + k.
    tessarin_host::MeshFile file;
    for (std::uint64_t line = 10; line < 16; ++line) {
        tessarin_host::AddPolygonLine(file, line);
    }
    const std::vector<PairInFile> pairs = tessarin_host::PairsInFile(found, file, 1);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].edges[0].edge, 1);
    EXPECT_EQ(pairs[0].edges[0].vertices, (std::array<long long, 2>{2, 3}));
    EXPECT_EQ(pairs[0].edges[0].place.kind, FacePlace::Kind::Line);
    EXPECT_EQ(pairs[0].edges[0].place.number, 10u);
    EXPECT_EQ(pairs[0].edges[1].edge, 2);
    EXPECT_EQ(pairs[0].edges[1].vertices, (std::array<long long, 2>{4, 5}));
    EXPECT_EQ(pairs[0].edges[1].place.number, 15u);
    EXPECT_EQ(pairs[0].largestDifference, 0.0005);
    // A reader that placed no polygon.
    EXPECT_EQ(
        tessarin_host::PairsInFile(found, tessarin_host::MeshFile(), 1)[0].edges[0].place.kind,
        FacePlace::Kind::None);
}

TEST(PairReportTest, JsonAndTextSayTheSame) {
    const std::vector<PairInFile> pairs = {
        {{EdgeInFile{1, {2, 3}, {FacePlace::Kind::Line, 12, ""}},
          EdgeInFile{10, {7, 10}, {FacePlace::Kind::Line, 20, ""}}},
         0},
        {{EdgeInFile{4, {0, 5}, {FacePlace::Kind::Face, 3, ""}},
          EdgeInFile{6, {8, 9}, {FacePlace::Kind::Primitive, 0, "/meshes/2/primitives/0"}}},
         0.00025},
    };
    // The key for the place follows its kind: line, face or primitive. A primitive shows its path,
    // and its number 0 does not appear. A difference of 0 is written 0.0 here, but 0 in the text
    // below.
    EXPECT_EQ(tessarin_host::PairsJson(pairs).dump(),
              R"([{"edges":[{"edge":1,"vertices":[2,3],"line":12},)"
              R"({"edge":10,"vertices":[7,10],"line":20}],"largestDifference":0.0},)"
              R"({"edges":[{"edge":4,"vertices":[0,5],"face":3},)"
              R"({"edge":6,"vertices":[8,9],"primitive":"/meshes/2/primitives/0"}],)"
              R"("largestDifference":0.00025}])");
    EXPECT_EQ(tessarin_host::PairsJson({}).dump(), "[]");

    struct TextCase {
        const char* name;
        std::size_t pairCount;
        std::size_t shown;
        std::string text;
    };
    const std::string first = "    edge 1 (vertices 2, 3; line 12) and edge 10 (vertices 7, 10; "
                              "line 20): largest difference 0\n";
    const std::string second = "    edge 4 (vertices 0, 5; face 3) and edge 6 (vertices 8, 9; "
                               "/meshes/2/primitives/0): largest difference 0.00025\n";
    // `shown` is a limit, not a count: with 2 pairs and a limit of 5 the heading names no numbers.
    // With 40 found and a limit of 1, the second pair handed in is left out. A limit of 0 leaves
    // the bare count, and no pairs give no text at all.
    const TextCase cases[] = {
        {"all shown", 2, 5, "Duplicate pairs:\n" + first + second},
        {"the first of more", 40, 1, "Duplicate pairs, the first 1 of 40:\n" + first},
        {"none shown", 40, 0, "Duplicate pairs: 40\n"},
        {"no pair", 0, 5, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessarin_host::PairsText(c.pairCount == 0 ? std::vector<PairInFile>{} : pairs,
                                           c.pairCount, c.shown),
                  c.text);
    }
}

} // namespace
