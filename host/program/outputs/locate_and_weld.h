// What the program makes of the duplicates of a file's objects beside its
// reports: the pairs with their places (--locations), the overlay of the
// duplicate edges (--overlay) and the welded copy (--fix).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "changed_corners.h"
#include "mesh_file.h"
#include "object_findings.h"
#include "output_paths.h"
#include "overlay_file.h"
#include "pair_report.h"
#include "run_record.h"
#include "vertex_weld.h"

namespace tessarin_host {

struct DuplicateChoices {
    // List at most this many pairs of each object; none: list none.
    std::optional<std::size_t> listedPairs;
    // The folders of the overlays and of the welded copies; none: write none.
    std::optional<std::filesystem::path> overlays;
    std::optional<std::filesystem::path> weldedCopies;
    // What the welded copies mend beside the duplicate edges
    // (WeldChoices::mends), and whether they drop doubled faces.
    unsigned mends = 0;
    bool dropDoubledFaces = false;
    // Write over a file that is there already.
    bool force = false;
    // Asked after each round of a weld: true stops it, and the file's
    // welded copy is not written (a job told to cancel).
    std::function<bool()> weldStopped;

    bool Any() const { return listedPairs || overlays || weldedCopies; }
};

// What an object's report shows of its duplicates.
struct ObjectDuplicateReport {
    // The first pairs, and how many more there are; none without
    // --locations, or when the run did not finish.
    std::optional<std::vector<PairInFile>> pairs;
    std::size_t pairsOmitted = 0;
    // What welding did to the object, and the copy it is written into;
    // none unless the object was welded.
    std::optional<WeldOutcome> weld;
    std::optional<std::filesystem::path> weldedCopy;
    // The weld dropped doubled faces, or would have dropped them.
    bool dropsDoubledFaces = false;
    // The overlay that shows its duplicate edges; none when it has none.
    std::optional<std::filesystem::path> overlay;
};

// What writing a file's outputs left to tell.
struct FileDuplicateReport {
    // For the report: what was written, a line each.
    std::string written;
    // For the error stream: why an output that was asked for is not
    // written, or is not whole (warnings), and outputs that could not be
    // written (errors), a line each.
    std::string warnings;
    std::vector<std::string> failures;
};

// The duplicates of one file's objects, as its objects are checked in turn.
class FileDuplicates {
public:
    // `mesh` is the file as read, as `reading` says, which the check keeps
    // until FileDone; the welded copy changes its corners.
    FileDuplicates(const DuplicateChoices& choices, const std::string& file, MeshFile& mesh,
                   const ReadingOptions& reading = {});

    // After the run on the file's object `object` at `threshold`, with its
    // findings (FindObjectFindings, with what Wanted asks) and its own
    // findings `meshFound` (for at least the choices' mends): its pairs when
    // the run found duplicates and finished, and the object welded when a
    // welded copy is to be written and it has something to mend, its first
    // round from the findings. A run that was cancelled, or that ended with
    // an error, leaves the object as it is.
    ObjectDuplicateReport ObjectDone(std::size_t object, const std::string& fullName,
                                     double threshold, const RunRecord& run,
                                     const ObjectFindings& findings,
                                     const MeshFindings& meshFound = {});

    // What these outputs take of each object's findings.
    FindingsWanted Wanted() const;

    // After the file's last run: writes its overlay and its welded copy
    // when an object has duplicates. An output is not written over a file
    // that is there, unless `force`; one whose writing fails is removed.
    FileDuplicateReport FileDone();

private:
    const DuplicateChoices& m_choices;
    std::string m_file;
    MeshFile& m_mesh;
    ReadingOptions m_reading;
    std::optional<MeshFormatName> m_format;
    OutputPaths m_paths;
    // A welded copy is asked for, and the format has one.
    bool m_writesCopy = false;
    // The file is no regular file (a pipe, a device): the copy would have to
    // read it a second time, which would wait for ever or read other bytes.
    bool m_readOnce = false;
    // The corners that the welds changed, as read, for the rewrite.
    ChangedCorners m_changedCorners;
    std::vector<OverlayObject> m_overlay;
    // An object has something that the copy would change.
    bool m_hasMends = false;
    // The faces that the copy leaves out, among the file's, ascending.
    std::vector<std::size_t> m_droppedFaces;
    // The objects whose doubled faces the copy leaves in place: the
    // object's full name, and how many pairs.
    std::vector<std::pair<std::string, std::size_t>> m_doubledLeft;
    // The object whose weld was stopped, if one was.
    std::optional<std::string> m_weldStopped;
    bool m_welded = false;
    // The objects left as they are since their check did not finish: the
    // object's full name, and what became of its check.
    std::vector<std::pair<std::string, std::string>> m_unfinished;
};

// For the text report, after the object's run: its first `shownPairs`
// pairs (PairsText), and what welding did (with the faces dropped, when
// doubled faces are).
std::string DuplicateReportText(const ObjectDuplicateReport& report, std::size_t shownPairs);

// For the object's JSON record: "duplicates" and "duplicatesOmitted" with
// --locations, "weld": {"joinedVertices", "rounds", "collapsedFaces",
// "copy"} once the object is welded (and "droppedFaces" when doubled faces
// are dropped), "overlay" when an overlay shows it.
nlohmann::ordered_json DuplicateReportJson(const ObjectDuplicateReport& report);

} // namespace tessarin_host
