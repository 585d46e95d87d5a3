// Reading a mesh file from disk: the format by the extension, and a clear
// message for a file that cannot be read or is not text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#endif

#include "mesh_file.h"

namespace {

using tessarin_host::MeshFileError;
using tessarin_host::MeshFormat;
using tessarin_host::ReadMeshFile;
using tessarin_host::ReadMeshText;

// Binary mode keeps the bytes as given, without newline translation on Windows. The temporary
// stream is closed at the end of its statement, so the file is complete before its path is
// returned. A file of the same name from an earlier run is overwritten.
std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The message of the MeshFileError that `read` throws, with its line.
template <typename Read> std::string FailureOf(Read read) {
    // Only a MeshFileError is turned into text; an exception of another type passes through and
    // fails the test by itself.
    try {
        read();
    } catch (const MeshFileError& error) {
        return "line " + std::to_string(error.Line()) + ": " + error.what();
    }
    // Returned when nothing was thrown, so a comparison with an expected message fails with
    // readable text.
    return "no failure";
}

TEST(MeshFileTest, TheExtensionTellsTheFormatInAnyCase) {
    const char obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const char off[] = "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    // polygonSizes holds the corner count of each polygon, so {3} means that one triangle was
    // read. The two texts describe the same triangle: OBJ counts its vertices from 1, OFF from 0.
    EXPECT_EQ(ReadMeshFile(WriteFile("lower.obj", obj)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(ReadMeshFile(WriteFile("UPPER.OBJ", obj)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(ReadMeshFile(WriteFile("mixed.Off", off)).polygonSizes, std::vector<int>{3});
    EXPECT_EQ(FailureOf([] { ReadMeshFile(WriteFile("mesh.3ds", "MM")); }),
              "line 0: not a mesh file that can be read: the name must end in .obj, .off, "
              ".ply, .stl, .gltf or .glb");
}

// std::filesystem::path takes a name such as ".obj" as a stem without an extension, so its
// extension() is empty and cannot by itself tell the format of this file.
TEST(MeshFileTest, ANameThatIsOnlyTheExtensionTellsTheFormat) {
    const char obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "only_extension";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ".obj") << obj;
    // The same valid content under a name without the dot must be refused: the name decides the
    // format, not the content.
    std::ofstream(folder / "obj") << obj;
    EXPECT_EQ(ReadMeshFile(folder / ".obj").polygonSizes, std::vector<int>{3});
    EXPECT_EQ(tessarin_host::FormatOfFile(".OFF"), tessarin_host::MeshFormat::Off);
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder / "obj"); }),
              "line 0: not a mesh file that can be read: the name must end in .obj, .off, "
              ".ply, .stl, .gltf or .glb");
}

TEST(MeshFileTest, AFileThatCannotBeReadSaysWhy) {
    EXPECT_EQ(FailureOf([] { ReadMeshFile(std::filesystem::path(testing::TempDir()) / "no.obj"); }),
              "line 0: cannot open the file: No such file or directory");
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "folder.obj";
    std::filesystem::create_directories(folder);
    // The same words everywhere, though Windows refuses to open a directory
    // at all ("Permission denied") and Linux fails on reading it.
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder); }),
              "line 0: cannot read the file: it is a directory");
}

TEST(MeshFileTest, BytesThatCannotBeTextAreRefusedWithTheirLine) {
    EXPECT_EQ(
        FailureOf([] { ReadMeshText(std::string("v 0 0 0\nv 1\0 0 0\n", 17), MeshFormat::Obj); }),
        "line 2: a NUL byte: this is not a text file");
    // Two bad bytes follow each other, and the message names the first, 0xff.
    EXPECT_EQ(FailureOf([] { ReadMeshText("OFF\n3 1 0\n\xFF\xFE", MeshFormat::Off); }),
              "line 3: byte 0xff, which is not UTF-8 text: this is not a text file");
}

TEST(MeshFileTest, TheFirstFaultInTheFileIsTheOneReported) {
    struct FaultCase {
        const char* name;
        std::string text;
        const char* failure;
    };
    const FaultCase cases[] = {
        {"bytes that are not text after a malformed line",
         std::string("v 0 0 0\nv 1 0\nv 0 \0 0\n", 23),
         "line 2: a vertex needs three coordinates, this one has 2"},
        {"bytes that are not text before a malformed line",
         std::string("v 0 0 0\nv 1 \0 0\nv 0 0\n", 23),
         "line 2: a NUL byte: this is not a text file"},
        {"bytes that are not text in a later line of a statement", "v 0 0 0\nv 1 0 \\\n\xC3\x28\n",
         "line 3: byte 0xc3, which is not UTF-8 text: this is not "
         "a text file"},
    };
    for (const FaultCase& c : cases) {
        // Adds the case's name to a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureOf([&] { ReadMeshText(c.text, MeshFormat::Obj); }), c.failure);
    }
}

TEST(MeshFileTest, LinesEndedByALoneCarriageReturnAreSaidToBeNotRead) {
    EXPECT_EQ(
        FailureOf([] { ReadMeshText("v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", MeshFormat::Obj); }),
        "line 1: \"0\\rv\" is not a number (the file's lines end with a lone carriage "
        "return, \\r, which does not end a line here: only \\n and \\r\\n do)");
    EXPECT_EQ(FailureOf([] { ReadMeshText("OFF\r3 1 0\r0 0 0\r", MeshFormat::Off); }),
              "line 1: not an OFF file: it must begin with the keyword OFF (the file's lines end "
              "with a lone carriage return, \\r, which does not end a line here: only \\n and "
              "\\r\\n do)");
}

// The capital F is not the face statement f, so it is skipped with a warning and no face is left.
// The warning explains the failure that follows, so the exception must carry it, as no mesh is
// returned to hold it.
TEST(MeshFileTest, AFailureKeepsTheWarningsBeforeIt) {
    try {
        ReadMeshFile(WriteFile("capital.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nF 1 2 3\n"));
        ADD_FAILURE() << "read without complaint";
    } catch (const MeshFileError& error) {
        EXPECT_EQ(error.Warnings(),
                  std::vector<std::string>{"line 4: unknown statement \"F\" skipped"});
    }
}

TEST(MeshFileTest, PolygonLinesPastFourBillionAreKept) {
    tessarin_host::MeshFile mesh;
    // The values lie on both sides of 2^32. Cut to 32 bits, 4'294'967'296 would become 0 and
    // 4'294'967'300 would become 4. The last is 3 * 2^32 + 1, so the part above 32 bits jumps from
    // 1 to 3 between neighbours.
    const std::uint64_t lines[] = {7, 4'294'967'295, 4'294'967'296, 4'294'967'300, 12'884'901'889};
    for (std::uint64_t line : lines) {
        tessarin_host::AddPolygonLine(mesh, line);
    }
    // Read back after all are added, so that a later line cannot have disturbed an earlier one
    // unnoticed.
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        EXPECT_EQ(tessarin_host::PolygonLine(mesh, k), lines[k]);
    }
    // polygonLines keeps one entry for each polygon, also for lines past 32 bits.
    EXPECT_EQ(mesh.polygonLines.size(), std::size(lines));
}

#ifndef _WIN32
// These devices have no end, so a reader that loaded the whole file before checking it would never
// return.
TEST(MeshFileTest, EndlessBytesThatAreNotTextEndAtTheirFirstFault) {
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "devices";
    std::filesystem::create_directories(folder);
    // Links left by an earlier run would make create_symlink throw. remove takes away the link
    // itself, not the device, and accepts that there is none.
    std::filesystem::remove(folder / "zero.obj");
    std::filesystem::remove(folder / "random.off");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.obj");
    std::filesystem::create_symlink("/dev/urandom", folder / "random.off");
    EXPECT_EQ(FailureOf([&] { ReadMeshFile(folder / "zero.obj"); }),
              "line 1: a NUL byte: this is not a text file");
    // The bytes are random, so neither the line nor the byte can be foretold; just the common end
    // of the message is looked for.
    EXPECT_NE(
        FailureOf([&] { ReadMeshFile(folder / "random.off"); }).find(": this is not a text file"),
        std::string::npos);
}

TEST(MeshFileTest, APipeIsReadAsItComes) {
    const std::filesystem::path fifo = std::filesystem::path(testing::TempDir()) / "fed.obj";
    // mkfifo fails when the name exists already.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // More than a block of statements after the face, as `yes` would give.
    std::thread feeder([&] {
        // Opening a FIFO for writing waits until a reader opens it, so this must run beside
        // ReadMeshFile, not before it. The pipe has no size to ask for and holds little at a time.
        std::ofstream out(fifo, std::ios::binary);
        out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        for (int k = 0; k < 4'000'000; ++k) {
            out << "y\n";
        }
    });
    tessarin_host::MeshFile mesh = ReadMeshFile(fifo);
    feeder.join();
    EXPECT_EQ(mesh.polygonSizes, std::vector<int>{3});
    // Four million equal statements give a single warning, with the line of the first one.
    EXPECT_EQ(mesh.warnings, std::vector<std::string>{"line 5: unknown statement \"y\" skipped"});
}
// Little-endian binary data.
template <typename T> std::string Bytes(T value) {
    // The type of the argument sets the width: Bytes(0) and Bytes(0.f) give four bytes each.
    // memcpy takes them in the machine's own order, so the data is little-endian on a
    // little-endian machine.
    std::string bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// What reading a file gives, as one line: its error with its line, or its
// polygons and warnings.
std::string OutcomeOf(const std::filesystem::path& path) {
    try {
        const tessarin_host::MeshFile mesh = ReadMeshFile(path);
        std::string outcome = std::to_string(mesh.polygonSizes.size()) + " polygons";
        for (const std::string& warning : mesh.warnings) {
            outcome += "; warning: " + warning;
        }
        return outcome;
    } catch (const MeshFileError& error) {
        return "line " + std::to_string(error.Line()) + ": " + error.what();
    }
}

// Something to read from, endless or shorter than it says: a device, or a
// FIFO that a process of its own feeds with `start`, then with `pattern`
// `repeats` times (forever when 0), until the reader stops reading.
struct EndlessCase {
    const char* name;
    // The name's extension chooses the format that the reader tries.
    const char* file;
    // Null for a FIFO; when set, the file is a link to this device and start, pattern and repeats
    // are not used.
    const char* device;
    // A std::string, as binary data may hold NUL bytes.
    std::string start;
    std::string pattern;
    std::size_t repeats;
    std::string outcome;
    // The most memory that the reading may take, in MB, beyond what the
    // process held when it began.
    std::size_t megabytes;
};

// Starts a process that feeds the FIFO at `fifo` as `c` says.
pid_t StartFeeding(const std::filesystem::path& fifo, const EndlessCase& c) {
    // Whole patterns are joined up to at least 64 KB, so that each write carries many of them:
    // "y\n" fills a chunk with 32768 copies, a 50-byte STL triangle with 1311. An empty pattern
    // must skip the loop, which could not end otherwise.
    std::string chunk;
    while (!c.pattern.empty() && chunk.size() < (std::size_t{64} << 10)) {
        chunk += c.pattern;
    }
    const std::size_t perChunk = c.pattern.empty() ? 1 : chunk.size() / c.pattern.size();
    const pid_t feeder = fork();
    if (feeder == 0) {
        // With the default action, a write after the reader has closed the FIFO ends this process,
        // even if the signal was ignored in the parent.
        signal(SIGPIPE, SIG_DFL);
        // Waits here until the reader opens the other end; the parent has gone on by then.
        const int out = open(fifo.c_str(), O_WRONLY);
        const auto put = [&](const std::string& bytes) {
            // write may accept fewer bytes than asked, so the rest is sent from where it stopped.
            for (std::size_t at = 0; at < bytes.size();) {
                const ssize_t written = write(out, bytes.data() + at, bytes.size() - at);
                if (written <= 0) {
                    _exit(0);
                }
                at += static_cast<std::size_t>(written);
            }
        };
        put(c.start);
        // With repeats at 0, left stays 0 and whole chunks go out forever. Otherwise the last
        // chunk is cut at a whole pattern: 2000 triangles at 1311 a chunk go out as 1311, then
        // 689.
        for (std::size_t left = c.repeats; !c.pattern.empty() && (c.repeats == 0 || left > 0);) {
            const std::size_t times = c.repeats == 0 ? perChunk : std::min(left, perChunk);
            put(times == perChunk ? chunk : chunk.substr(0, times * c.pattern.size()));
            left -= c.repeats == 0 ? 0 : times;
        }
        // _exit leaves without running the exit handlers copied from the test process, and closes
        // the FIFO, which the reader sees as the end of the data.
        _exit(0);
    }
    return feeder;
}

// The resident memory of a running process, in MB.
std::size_t ResidentMegabytes(pid_t process) {
    // The first two numbers in statm are the total and the resident size, in pages. If nothing can
    // be read, the result is 0. With 4096-byte pages, 2560 resident pages give 10 MB; fractions
    // are dropped.
    std::ifstream statm("/proc/" + std::to_string(process) + "/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) >> 20;
}

// Reads the file in a process of its own, so that its memory is its own;
// what the reading gave, and the most memory that it took, in MB, beyond
// what the process held as it began (a copy of this one's). Stopped, and
// said so, when it takes more than `bound` MB or reads on for minutes.
std::pair<std::string, std::size_t> ReadApart(const std::filesystem::path& path,
                                              std::size_t bound) {
    // Taken before the fork, as the child begins as a copy of this process and its memory counts
    // from there.
    const std::size_t before = ResidentMegabytes(getpid());
    int results[2];
    EXPECT_EQ(pipe(results), 0);
    const pid_t reader = fork();
    if (reader == 0) {
        close(results[0]);
        // The outcome travels through the pipe as text, since nothing the child stores is seen by
        // the parent.
        const std::string outcome = OutcomeOf(path);
        const ssize_t written = write(results[1], outcome.data(), outcome.size());
        _exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    // The parent must close its own writing end, or the read loop below would wait forever for the
    // end of the pipe.
    close(results[1]);
    std::string stopped;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    int status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child runs; once it has ended, it fills in status
    // and usage. The pipe is emptied after this loop, so an outcome must fit in the pipe's buffer,
    // or the child would block in its write until the deadline.
    while (wait4(reader, &status, WNOHANG, &usage) == 0) {
        if (ResidentMegabytes(reader) > before + bound) {
            stopped = "stopped: it held more than " + std::to_string(bound) + " MB";
        } else if (std::chrono::steady_clock::now() > deadline) {
            stopped = "stopped: it read on for minutes";
        }
        // After the kill the loop goes on until wait4 has collected the child. A second kill in
        // between does no harm, as the process number stays taken until then.
        if (!stopped.empty()) {
            kill(reader, SIGKILL);
        }
        usleep(10'000);
    }
    std::string outcome;
    char buffer[4096];
    for (ssize_t got; (got = read(results[0], buffer, sizeof buffer)) > 0;) {
        outcome.append(buffer, static_cast<std::size_t>(got));
    }
    close(results[0]);
    // On Linux ru_maxrss is in KB. It is the peak, so it also shows a short rise that fell between
    // two polls.
    const auto most = static_cast<std::size_t>(usage.ru_maxrss) >> 10;
    // The test for most > before keeps the unsigned difference from wrapping around.
    return {stopped.empty() ? outcome : stopped, most > before ? most - before : 0};
}

TEST(MeshFileTest, EndlessOrShortInputOfEveryFormatEndsWithinBoundedMemory) {
    const std::string plyHeader = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                  "property float y\nproperty float z\nelement face 1\n"
                                  "property list uchar int vertex_indices\nend_header\n";
    std::string binaryPly = plyHeader;
    binaryPly.replace(binaryPly.find("ascii"), 5, "binary_little_endian");
    std::string binaryPlyData;
    // Three vertices of three floats, 36 bytes; the face after them takes one byte for its count
    // and three 4-byte indices.
    for (float value : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) {
        binaryPlyData += Bytes(value);
    }
    binaryPlyData += '\3' + Bytes(0) + Bytes(1) + Bytes(2);
    // 80 bytes of header and a 4-byte count make the 84 bytes named in the expected messages.
    const auto stlHeader = [](std::uint32_t triangles) {
        return std::string(80, '\0') + Bytes(triangles);
    };
    // A normal of 12 bytes, nine floats and 2 bytes of attributes make 50 bytes. So one triangle
    // gives a file of 134 bytes, and 10000 would give 500084, while 2000 sent give 100084.
    const std::string triangle = std::string(12, '\0') + Bytes(0.f) + Bytes(0.f) + Bytes(0.f) +
                                 Bytes(1.f) + Bytes(0.f) + Bytes(0.f) + Bytes(0.f) + Bytes(1.f) +
                                 Bytes(0.f) + std::string(2, '\0');
    // These are 20 bytes in all, so the JSON length in the cases is the file length less 20: 980
    // of 1000, and 199'980 of 200'000. With 40'000 patterns of four spaces the short file comes to
    // 160020 bytes.
    const auto glbHeader = [](std::uint32_t length, std::uint32_t jsonLength) {
        return "glTF" + Bytes(2u) + Bytes(length) + Bytes(jsonLength) + "JSON";
    };
    const std::string notGlb = "line 0: not a glTF file that can be read: its first bytes are "
                               "binary, but do not begin with \"glTF\", as those of a binary "
                               "glTF file do";
    const EndlessCase cases[] = {
        {"/dev/zero as PLY", "zero.ply", "/dev/zero", "", "", 0,
         "line 1: a NUL byte: the header must be text, up to a line \"end_header\"", 64},
        {"/dev/zero as STL", "zero.stl", "/dev/zero", "", "", 0,
         "line 0: a binary STL file of 0 triangles takes 84 bytes, this one has more", 64},
        {"/dev/zero as glTF", "zero.gltf", "/dev/zero", "", "", 0, notGlb, 64},
        {"/dev/zero as binary glTF", "zero.glb", "/dev/zero", "", "", 0, notGlb, 64},
        {"endless lines as PLY", "lines.ply", nullptr, "", "y\n", 0,
         "line 1: not a PLY file: its first line must be \"ply\"", 64},
        {"endless lines as STL", "lines.stl", nullptr, "", "y\n", 0,
         "line 0: not an STL file: it does not begin with \"solid\", as an ASCII one does, and "
         "its first 64 KB hold no NUL byte, as a binary one's do",
         64},
        {"endless lines as glTF", "lines.gltf", nullptr, "", "y\n", 0,
         "line 0: not a glTF file that can be read: it does not begin with \"{\", as its JSON "
         "object does",
         64},
        {"a PLY header of endless comments", "comments.ply", nullptr, "ply\nformat ascii 1.0\n",
         "comment\n", 0,
         "line 131072: the header goes on past its first 1 MB without an \"end_header\" line", 64},
        {"ascii PLY data, then endless lines", "after.ply", nullptr,
         plyHeader + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "0 0 0\n", 0,
         "1 polygons; warning: line 14: text after the last element skipped", 64},
        {"binary PLY data, then endless bytes", "after_binary.ply", nullptr,
         binaryPly + binaryPlyData, std::string(1, '\0'), 0,
         "1 polygons; warning: bytes after the last element skipped, unread", 64},
        {"binary PLY data shorter than its header says", "short.ply", nullptr, binaryPly,
         std::string(1, '\0'), 20,
         "line 3: truncated: this line announces 3 \"vertex\" elements, the data ends after 1", 64},
        {"an ASCII STL solid, then endless lines", "lines_in_solid.stl", nullptr, "solid x\n",
         "y\n", 0, "line 2: expected \"facet\" or \"endsolid\", found \"y\"", 64},
        {"a binary STL triangle, then endless bytes", "after.stl", nullptr, stlHeader(1) + triangle,
         std::string(1, '\0'), 0,
         "line 0: a binary STL file of 1 triangles takes 134 bytes, this one has more", 64},
        {"binary STL data shorter than its count says", "short.stl", nullptr, stlHeader(10000),
         triangle, 2000,
         "line 0: a binary STL file of 10000 triangles takes 500084 bytes, this one has 100084",
         64},
        {"a binary glTF container, then endless bytes", "after.glb", nullptr, glbHeader(1000, 980),
         " ", 0, "line 0: the binary glTF header gives a length of 1000 bytes, the file has more",
         64},
        {"a binary glTF header of 4 GB, then endless bytes", "huge.glb", nullptr,
         "glTF" + Bytes(2u) + Bytes(4'294'967'292u), std::string(1, '\0'), 0,
         "line 0: the first chunk of a binary glTF file must be its JSON, within the file", 64},
        {"a binary glTF container shorter than its header says", "short.glb", nullptr,
         glbHeader(200'000, 199'980), "    ", 40'000,
         "line 0: the binary glTF header gives a length of 200000 bytes, the file has 160020", 64},
        {"an endless glTF JSON text", "endless.gltf", nullptr, "{\"asset\": [", "0, ", 0,
         "line 0: the glTF file's JSON goes on past 256 MB, the most that is read from a pipe "
         "or a device",
         640},
    };
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "endless";
    std::filesystem::create_directories(folder);
    for (const EndlessCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = folder / c.file;
        std::filesystem::remove(path);
        // 0 means that no feeding process was started, as for a device.
        pid_t feeder = 0;
        if (c.device) {
            std::filesystem::create_symlink(c.device, path);
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            // The feeder must be started first: ReadApart returns when the reading is over, and
            // opening a FIFO to read waits for a writer.
            feeder = StartFeeding(path, c);
        }
        const auto [outcome, megabytes] = ReadApart(path, c.megabytes);
        if (feeder != 0) {
            // A feeder may still be waiting or writing when the reading is over. waitpid then
            // collects it, so that no ended process is left behind for the next case.
            kill(feeder, SIGKILL);
            waitpid(feeder, nullptr, 0);
        }
        EXPECT_EQ(outcome, c.outcome);
        // Checked beside the outcome, as a peak between two polls can pass the bound without the
        // reader being stopped.
        EXPECT_LE(megabytes, c.megabytes);
    }
}

TEST(MeshFileTest, AGltfBufferFileThatIsADeviceIsNotRead) {
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / "device_buffer";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "zero.bin");
    // The buffer claims 36 bytes, which the device could supply, but a device is reported in the
    // same words as a file that is not there.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.bin");
    std::ofstream(folder / "mesh.gltf")
        << R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "zero.bin", "byteLength": 36}]})";
    // Read in a process of its own, so that a reader that did follow the link without end would be
    // stopped at 64 MB and fail the comparison.
    EXPECT_EQ(ReadApart(folder / "mesh.gltf", 64).first,
              "line 0: the buffer file \"zero.bin\" is missing");
}
#endif

TEST(MeshFileTest, AByteOrderMarkIsNotPartOfTheFirstStatement) {
    // The first three bytes are the UTF-8 byte order mark. An OFF file must begin with its
    // keyword, so the mark has to be passed over before the keyword is looked for.
    EXPECT_EQ(
        ReadMeshText("\xEF\xBB\xBFOFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", MeshFormat::Off)
            .polygonSizes,
        std::vector<int>{3});
}

} // namespace
