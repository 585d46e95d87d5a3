#include "locate_and_weld.h"

#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "checked_output.h"
#include "error_lines.h"
#include "file_bytes.h"
#include "heap_reuse.h"
#include "program_arguments.h"
#include "text_scan.h"
#include "welded_copy.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

// A file's bytes, for its welded copy, in memory taken from the system and
// given back to it as soon as they are let go, before the copy is read back:
// freed to the heap, they stayed resident beside what the reading took.
struct WholeFile {
    ByteBuffer buffer;
    std::size_t size = 0;

    std::string_view Bytes() const { return {buffer.Data(), size}; }
};

WholeFile WholeFileOf(const fs::path& path) {
    FileBytes file(path);
    WholeFile whole;
    // Room for the whole file and one byte more, which tells that it grew.
    whole.buffer = ByteBuffer(static_cast<std::size_t>(file.Size().value_or(0)) + 1);
    while (true) {
        if (whole.size == whole.buffer.Size()) {
            ByteBuffer larger(2 * whole.buffer.Size());
            std::memcpy(larger.Data(), whole.buffer.Data(), whole.size);
            whole.buffer = std::move(larger);
        }
        const std::size_t got =
            file.Read(whole.buffer.Data() + whole.size, whole.buffer.Size() - whole.size);
        if (got == 0) {
            return whole;
        }
        whole.size += got;
    }
}

// Writes `bytes` to `path` whole, in a folder made if need be. Returns why
// it failed; no half copy is left to pass for a whole one. `proof`, when
// given, runs while the bytes are written, on a thread of their own, and
// the file takes the path's place only once it returns; what it throws is
// thrown again, the file left out.
std::optional<std::string> WriteOutput(const fs::path& path, std::string_view bytes, bool force,
                                       const std::function<void()>& proof = {}) {
    std::error_code error;
    if (!force && fs::exists(path, error)) {
        return "the file is there already (--force writes over it)";
    }
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error && fs::exists(path.parent_path())) {
            return PathText(path.parent_path()) + " is not a folder";
        }
        if (error) {
            return "cannot make the folder " + PathText(path.parent_path()) + ": " +
                   error.message();
        }
    }
    CheckedOutput output(path, CheckedOutput::Writing::Whole);
    if (proof) {
        // The proof on this thread: what it frees on another stays with that
        // thread's heap, which raised the peak of a run with --html by the
        // 25 MB of the copy read back.
        std::thread writing([&] { output.Write(bytes); });
        std::exception_ptr failed;
        try {
            proof();
        } catch (...) {
            failed = std::current_exception();
        }
        writing.join();
        if (failed) {
            std::rethrow_exception(failed);
        }
    } else {
        output.Write(bytes);
    }
    output.Close();
    if (!output.Failed()) {
        return std::nullopt;
    }
    return output.Failure();
}

std::string PathJson(const std::optional<fs::path>& path) {
    return path ? PathText(*path) : std::string();
}

// Whether `found` holds anything that a weld of `mends` mends.
bool HasMends(const MeshFindings& found, unsigned mends) {
    return ((mends & kUnweldedVertices) && found.unweldedVertices.Count() > 0) ||
           ((mends & kZeroLengthEdges) && !found.zeroLengthEdges.empty()) ||
           ((mends & kDoubledFaces) && !found.doubledFaces.empty());
}

} // namespace

FileDuplicates::FileDuplicates(const DuplicateChoices& choices, const std::string& file,
                               MeshFile& mesh, const ReadingOptions& reading)
    : m_choices(choices), m_file(file), m_mesh(mesh), m_reading(reading),
      m_format(MeshFormatOfName(ArgumentPath(file))),
      m_paths(PlanOutputPaths({ArgumentPath(file)}, choices.overlays, choices.weldedCopies)[0]) {
    std::error_code error;
    m_readOnce = !fs::is_regular_file(ArgumentPath(file), error);
    m_writesCopy =
        m_paths.weldedCopy && m_format && WritesWeldedCopy(m_format->format) && !m_readOnce;
    if (m_writesCopy) {
        m_changedCorners = ChangedCorners(mesh.polygonVertices.size());
    }
}

FindingsWanted FileDuplicates::Wanted() const {
    FindingsWanted wanted;
    wanted.pairs = m_choices.listedPairs;
    wanted.duplicateEdges = m_paths.overlay.has_value();
    wanted.weldStart = m_writesCopy;
    return wanted;
}

ObjectDuplicateReport FileDuplicates::ObjectDone(std::size_t index, const std::string& fullName,
                                                 double threshold, const RunRecord& run,
                                                 const ObjectFindings& findings,
                                                 const MeshFindings& meshFound) {
    ObjectDuplicateReport report;
    if (run.cancelled || run.LoggedError()) {
        if (m_choices.weldedCopies) {
            m_unfinished.emplace_back(fullName,
                                      run.cancelled ? "was cancelled" : "ended with an error");
        }
        return report;
    }
    if (m_choices.listedPairs) {
        report.pairs = findings.pairs;
        report.pairsOmitted = findings.pairCount - findings.pairs.size();
    }
    // Doubled faces that stay are only counted, for their warning.
    const bool doubled = (m_choices.mends & kDoubledFaces) && !meshFound.doubledFaces.empty();
    const unsigned changes =
        m_choices.dropDoubledFaces ? m_choices.mends : m_choices.mends & ~unsigned{kDoubledFaces};
    const bool mends = run.FoundDuplicates() || HasMends(meshFound, changes);
    if (!mends && !doubled) {
        return report;
    }
    m_hasMends = m_hasMends || mends;
    if (run.FoundDuplicates() && m_paths.overlay) {
        m_overlay.push_back({fullName, findings.duplicateEdges});
        report.overlay = m_paths.overlay;
    }
    if (m_writesCopy) {
        WeldChoices weldChoices;
        weldChoices.mends = m_choices.mends;
        weldChoices.dropDoubledFaces = m_choices.dropDoubledFaces;
        weldChoices.stopped = m_choices.weldStopped;
        weldChoices.changedCorners = &m_changedCorners;
        WeldOutcome weld = WeldObject(m_mesh, m_mesh.objects[index], threshold, weldChoices,
                                      &findings.weldStart, &meshFound);
        if (weld.stopped) {
            m_weldStopped = fullName;
            return report;
        }
        if (weld.doubledFacesLeft > 0) {
            m_doubledLeft.emplace_back(fullName, weld.doubledFacesLeft);
        }
        if (weld.joinedVertices == 0 && weld.droppedFaces.empty()) {
            return report;
        }
        m_droppedFaces.insert(m_droppedFaces.end(), weld.droppedFaces.begin(),
                              weld.droppedFaces.end());
        report.dropsDoubledFaces = weldChoices.dropDoubledFaces;
        report.weld = std::move(weld);
        report.weldedCopy = m_paths.weldedCopy;
        m_welded = true;
    }
    return report;
}

FileDuplicateReport FileDuplicates::FileDone() {
    FileDuplicateReport done;
    auto write = [&](const fs::path& path, std::string_view bytes, const char* what,
                     const char* label, const std::function<void()>& proof = {}) {
        if (std::optional<std::string> failure = WriteOutput(path, bytes, m_choices.force, proof)) {
            done.failures.push_back(std::string("cannot write the ") + what + " " +
                                    ShownName(PathText(path)) + ": " + *failure);
        } else {
            done.written += std::string(label) + ": " + ShownName(PathText(path)) + "\n";
        }
    };
    if (!m_overlay.empty()) {
        write(*m_paths.overlay, DuplicatesOverlay(m_mesh.positions, m_overlay), "overlay",
              "Overlay");
    }
    if (m_weldStopped) {
        done.failures.push_back("the welded copy " + ShownName(PathText(*m_paths.weldedCopy)) +
                                " is not written: the weld of " + *m_weldStopped +
                                " was cancelled");
    } else if (m_welded) {
        try {
            // The file's bytes and the copy do not fit in the room that the
            // check and the overlay freed: it is given back before they
            // take theirs.
            GiveBackFreedMemory();
            // The file's bytes are let go before the copy is read back, and
            // it is read back while it is written: writing 31 MB took 15 to
            // 60 ms here, reading it back 20.
            const std::string copy =
                WeldedFaces(WholeFileOf(ArgumentPath(m_file)).Bytes(), m_format->format,
                            m_changedCorners, m_mesh, m_droppedFaces, m_reading);
            write(*m_paths.weldedCopy, copy, "welded copy", "Welded copy", [&] {
                CheckWeldedCopy(copy, m_format->format, m_mesh, m_droppedFaces, m_reading);
            });
        } catch (const std::exception& error) {
            done.failures.push_back("cannot write the welded copy " +
                                    ShownName(PathText(*m_paths.weldedCopy)) + ": " + error.what());
        }
    }
    for (const auto& [object, check] : m_unfinished) {
        done.warnings += WarningLine(ShownName(m_file) + ": " +
                                     (m_welded && !m_weldStopped
                                          ? "the welded copy leaves " + object + " as it is"
                                          : std::string("no welded copy is written")) +
                                     ": the check of " + object + " " + check);
    }
    for (const auto& [object, pairs] : m_doubledLeft) {
        done.warnings +=
            WarningLine(ShownName(m_file) + ": " + object + ": " +
                        Counted(pairs, "doubled face pair is", "doubled face pairs are") +
                        " left in place (--fix-drop-doubled-faces drops the later "
                        "face of each)");
    }
    if (m_choices.weldedCopies && m_readOnce && m_hasMends) {
        done.warnings += WarningLine(ShownName(m_file) +
                                     ": no welded copy is written: it is not a regular file (a "
                                     "pipe or a device), and its copy would have to read it a "
                                     "second time");
    } else if (m_choices.weldedCopies && !m_writesCopy && m_hasMends) {
        done.warnings += WarningLine(
            ShownName(m_file) + ": no welded copy is written: " +
            (m_format->format == MeshFormat::Stl
                 ? "an STL file keeps each triangle's corners apart, and the check joins them"
                 : "a glTF file keeps its vertices in binary buffers, and the check joins them") +
            " by position; only OBJ, OFF and PLY files are welded");
    }
    return done;
}

std::string DuplicateReportText(const ObjectDuplicateReport& report, std::size_t shownPairs) {
    std::string text;
    if (report.pairs) {
        text += PairsText(*report.pairs, report.pairs->size() + report.pairsOmitted, shownPairs);
    }
    if (report.weld) {
        const WeldOutcome& weld = *report.weld;
        text += "Welded: " + Counted(weld.joinedVertices, "vertex", "vertices") + " joined in " +
                Counted(static_cast<std::size_t>(weld.rounds), "round", "rounds") + ", " +
                Counted(weld.collapsedFaces, "face", "faces") + " collapsed" +
                (report.dropsDoubledFaces
                     ? ", " + Counted(weld.droppedFaces.size(), "doubled face", "doubled faces") +
                           " dropped"
                     : std::string()) +
                "\n";
    }
    return text;
}

nlohmann::ordered_json DuplicateReportJson(const ObjectDuplicateReport& report) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    if (report.pairs) {
        fields["duplicates"] = PairsJson(*report.pairs);
        fields["duplicatesOmitted"] = report.pairsOmitted;
    }
    if (report.weld) {
        fields["weld"] = {{"joinedVertices", report.weld->joinedVertices},
                          {"rounds", report.weld->rounds},
                          {"collapsedFaces", report.weld->collapsedFaces},
                          {"copy", PathJson(report.weldedCopy)}};
        if (report.dropsDoubledFaces) {
            fields["weld"]["droppedFaces"] = report.weld->droppedFaces.size();
        }
    }
    if (report.overlay) {
        fields["overlay"] = PathJson(report.overlay);
    }
    return fields;
}

} // namespace tessarin_host
