/*
 * Decides where each output of a run may go, or why it may not, before anything is written. Both
 * public functions register the files read in a Planning, and PlanFiles then asks PlanOne about
 * each overlay and welded copy. A path that is granted is registered at once, so of two outputs
 * that clash the earlier keeps the path and the later is refused. The index kept in a FileSet is
 * the position in readShown or writers where a message finds the other side's name, so set and
 * list must grow together.
 */
#include "output_paths.h"

#include <map>

#include "file_identity.h"
#include "program_arguments.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

// Files, each found by what it is and by its name, to the index of the first
// path that led to it. The name is needed for a file that is there too: a
// path through a folder not made yet ("fx/../b.obj") leads to it once the
// folder of the welded copies is made.
class FileSet {
public:
    // emplace leaves a key that is already there alone, so a file given twice keeps its first
    // index. A path without an identity is held by name alone.
    void Add(const fs::path& path, std::size_t index) {
        if (const std::optional<FileIdentity> identity = IdentityOf(path)) {
            m_byIdentity.emplace(*identity, index);
        }
        m_byName.emplace(NameKeyOf(path), index);
    }
    // A miss by identity is not final: the name is tried next, and none is returned when both
    // fail.
    std::optional<std::size_t> Find(const fs::path& path) const {
        if (const std::optional<FileIdentity> identity = IdentityOf(path)) {
            if (auto at = m_byIdentity.find(*identity); at != m_byIdentity.end()) {
                return at->second;
            }
        }
        auto at = m_byName.find(NameKeyOf(path));
        return at == m_byName.end() ? std::nullopt : std::optional(at->second);
    }

private:
    std::map<FileIdentity, std::size_t> m_byIdentity;
    std::map<fs::path, std::size_t> m_byName;
};

// What a run reads and writes, as the outputs are planned one by one.
struct Planning {
    // The files read: those checked, in order, then the file list.
    FileSet read;
    std::vector<std::string> readShown;
    // Indexes in readShown below this are files checked; one at or above it is the file list.
    std::size_t checked = 0;
    // The outputs planned so far, and who writes each ("--html", or the
    // file checked whose output it is).
    FileSet written;
    std::vector<std::string> writers;
};

// Why `output`, written for file `k`, cannot be; none when it can, and then
// it is taken.
std::optional<std::string> PlanOne(Planning& planning, std::size_t k, const fs::path& output,
                                   const char* what) {
    const std::string shown = ShownName(PathText(output));
    // Files read are tested before outputs, so a path that would hit both gets the message about
    // the file it would overwrite.
    if (const std::optional<std::size_t> read = planning.read.Find(output)) {
        const std::string& other = planning.readShown[*read];
        // When one file is listed twice, its second entry finds the first entry's index, and so
        // gets the message about a file being checked instead of this one.
        if (*read == k) {
            return std::string("its ") + what + " would be written over the file itself, " + shown;
        }
        if (*read >= planning.checked) {
            return std::string("its ") + what + " would be written over the file list, " + shown;
        }
        return std::string("its ") + what + " would be written over a file being checked, " +
               shown + (other == shown ? "" : ", which is " + other);
    }
    if (const std::optional<std::size_t> writer = planning.written.Find(output)) {
        return std::string("its ") + what + " would be " + shown + ", which " +
               planning.writers[*writer] + " writes too";
    }
    // The index is the size before the push, so these two lines belong together and in this order.
    planning.written.Add(output, planning.writers.size());
    planning.writers.push_back(planning.readShown[k]);
    return std::nullopt;
}

std::vector<OutputPaths> PlanFiles(Planning& planning, const std::vector<fs::path>& files,
                                   const std::optional<fs::path>& overlays,
                                   const std::optional<fs::path>& weldedCopies) {
    std::vector<OutputPaths> plans(files.size());
    if (!overlays && !weldedCopies) {
        return plans;
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        auto plan = [&](const std::optional<fs::path>& folder, const fs::path& name,
                        const char* what, std::optional<fs::path>& into) {
            if (!folder) {
                return;
            }
            const fs::path output = *folder / name;
            if (std::optional<std::string> problem = PlanOne(planning, k, output, what)) {
                plans[k].problems.push_back(std::move(*problem));
            } else {
                into = output;
            }
        };
        // stem drops the last extension alone, so "a.b.obj" gives "a.b.duplicates.obj", and
        // "a.obj" and "a.ply" want the same overlay. The suffix is joined with +=, since / would
        // make a folder of the stem.
        fs::path overlayName = files[k].stem();
        overlayName += ".duplicates.obj";
        plan(overlays, overlayName, "overlay", plans[k].overlay);
        plan(weldedCopies, files[k].filename(), "welded copy", plans[k].weldedCopy);
    }
    return plans;
}

// Needs a shown name for each file: index k must mean the same file in both lists.
Planning ReadBy(const std::vector<fs::path>& files, const std::vector<std::string>& shownFiles) {
    Planning planning;
    for (std::size_t k = 0; k < files.size(); ++k) {
        planning.read.Add(files[k], k);
        planning.readShown.push_back(shownFiles[k]);
    }
    planning.checked = files.size();
    return planning;
}

} // namespace

// Knows the files alone; clashes with the file list or a named output come out of
// RunOutputProblems.
std::vector<OutputPaths> PlanOutputPaths(const std::vector<fs::path>& files,
                                         const std::optional<fs::path>& overlays,
                                         const std::optional<fs::path>& weldedCopies) {
    std::vector<std::string> shown;
    for (const fs::path& file : files) {
        shown.push_back(ShownName(PathText(file)));
    }
    Planning planning = ReadBy(files, shown);
    return PlanFiles(planning, files, overlays, weldedCopies);
}

std::vector<std::string> RunOutputProblems(const std::vector<fs::path>& files,
                                           const std::vector<std::string>& shownFiles,
                                           const std::optional<fs::path>& fileList,
                                           const std::vector<NamedOutput>& named,
                                           const std::optional<fs::path>& overlays,
                                           const std::optional<fs::path>& weldedCopies) {
    std::vector<std::string> problems;
    // With nothing to write, no file's identity needs looking up.
    if (named.empty() && !overlays && !weldedCopies) {
        return problems;
    }
    Planning planning = ReadBy(files, shownFiles);
    if (fileList) {
        // files.size() is the place that the next push takes in readShown. If the list is itself a
        // file checked, its earlier index stays and it is reported as such.
        planning.read.Add(*fileList, files.size());
        planning.readShown.push_back(ShownName(PathText(*fileList)));
    }
    for (const NamedOutput& output : named) {
        const std::string said = output.option + " " + ShownName(output.name);
        if (const std::optional<std::size_t> read = planning.read.Find(output.path)) {
            problems.push_back(said + (*read < files.size() ? " names a file that is checked"
                                                            : " names the file list"));
        } else if (const std::optional<std::size_t> writer = planning.written.Find(output.path)) {
            problems.push_back(said + " names the file that " + planning.writers[*writer] +
                               " writes too");
        } else {
            // A refused named output is not registered, so later outputs are compared with the one
            // that holds the path. These go in before PlanFiles runs, which puts a clash with an
            // overlay or welded copy on the mesh file's side.
            planning.written.Add(output.path, planning.writers.size());
            planning.writers.push_back(output.option);
        }
    }
    // The planned paths are dropped here; the problems are what counts, each put behind the name
    // of its file.
    const std::vector<OutputPaths> plans = PlanFiles(planning, files, overlays, weldedCopies);
    for (std::size_t k = 0; k < plans.size(); ++k) {
        for (const std::string& problem : plans[k].problems) {
            problems.push_back(shownFiles[k] + ": " + problem);
        }
    }
    return problems;
}

} // namespace tessarin_host
