/*
 * Chooses where the overlay and the welded copy of each mesh file go, and refuses a place that is
 * an input or an earlier file's output. PlanOutputPaths takes the files in order and compares
 * canonical paths, first with the inputs, then with the outputs already given out. A refused
 * output keeps an empty path and adds a line to problems. Nothing is written here, though the file
 * system is asked to resolve the paths.
 */
#include "output_paths.h"

#include <map>
#include <set>
#include <system_error>

#include "text_scan.h"

namespace tessarin_host {

namespace {

namespace fs = std::filesystem;

// A path for a message.
std::string PathText(const fs::path& path) {
    const std::u8string text = path.u8string();
    return ShownName(std::string(text.begin(), text.end()));
}

// The path as the system finds it, links and "." and ".." resolved as far
// as it exists; the path itself when even that fails.
fs::path Canonical(const fs::path& path) {
    std::error_code error;
    // Unlike canonical, this accepts a path whose last parts do not exist yet, as is usual for an
    // output.
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical;
}

std::set<fs::path> CanonicalPaths(const std::vector<fs::path>& files) {
    std::set<fs::path> paths;
    for (const fs::path& file : files) {
        paths.insert(Canonical(file));
    }
    return paths;
}

} // namespace

bool IsOneOf(const fs::path& output, const std::vector<fs::path>& files) {
    return CanonicalPaths(files).count(Canonical(output)) > 0;
}

std::vector<OutputPaths> PlanOutputPaths(const std::vector<fs::path>& files,
                                         const std::optional<fs::path>& overlays,
                                         const std::optional<fs::path>& weldedCopies) {
    const std::set<fs::path> inputs = CanonicalPaths(files);
    // Each output so far, and the file it is for.
    std::map<fs::path, std::size_t> taken;
    std::vector<OutputPaths> plans(files.size());
    for (std::size_t k = 0; k < files.size(); ++k) {
        const fs::path& file = files[k];
        auto plan = [&](const std::optional<fs::path>& folder, const fs::path& name,
                        const char* what, std::optional<fs::path>& into) {
            if (!folder) {
                return;
            }
            const fs::path output = *folder / name;
            const fs::path canonical = Canonical(output);
            std::error_code error;
            // equivalent also recognises the file under another name, such as a hard link. For an
            // output that does not exist yet it gives false.
            if (inputs.count(canonical) > 0 || fs::equivalent(output, file, error)) {
                plans[k].problems.push_back(
                    std::string("its ") + what + " would be written over " +
                    (Canonical(file) == canonical ? "the file itself" : "a file being checked") +
                    ", " + PathText(output));
                return;
            }
            // One map serves both kinds of output, so an overlay cannot collide with another
            // file's welded copy either. The earlier file wins: for a/m.obj and b/m.obj with one
            // overlay folder, the second gets a problem naming a/m.obj, since at then points to
            // the first's entry.
            auto [at, added] = taken.emplace(canonical, k);
            if (!added) {
                plans[k].problems.push_back(std::string("its ") + what + " would be " +
                                            PathText(output) + ", which " +
                                            PathText(files[at->second]) + " writes too");
                return;
            }
            into = output;
        };
        // stem drops just the last extension: part.v2.obj gives part.v2.duplicates.obj.
        fs::path overlayName = file.stem();
        overlayName += ".duplicates.obj";
        plan(overlays, overlayName, "overlay", plans[k].overlay);
        plan(weldedCopies, file.filename(), "welded copy", plans[k].weldedCopy);
    }
    return plans;
}

} // namespace tessarin_host
