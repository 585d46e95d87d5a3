// A previous run's JSON Lines as a baseline: how each object compares with
// it, so that a library full of old duplicates fails a check only where it
// got worse.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sarif_output.h"

namespace tessarin_host {

struct Baseline {
    // The duplicate pairs of each object, by its file (as the run named it)
    // and its full name.
    std::map<std::pair<std::string, std::string>, long long> pairs;
    // The count of each of the program's own findings of each object, as
    // its record's "findings" gives them; none for a record without.
    std::map<std::pair<std::string, std::string>, std::map<std::string, long long>> findings;
};

// The baseline in the JSON Lines at `path`; throws std::runtime_error that
// names the file, and the line, for one that cannot be read or holds a line
// that is not an object's record.
Baseline ReadBaseline(const std::string& path);
// The same, shared; none after saying on the error stream why it cannot be
// read.
std::shared_ptr<const Baseline> ReadBaselineOrSay(const std::string& path);

// "new" for an object the baseline does not hold, "worse" for more pairs
// than there, "better" for fewer, "unchanged" for as many.
std::string BaselineState(const Baseline& baseline, const std::string& file,
                          const std::string& fullName, long long pairs);

// Whether an object in this state fails a check.
bool FailsAgainstBaseline(const std::string& state);

// Whether `count` items of the finding `name` of an object fail a check
// against `baseline`: more than the baseline's record of the object holds
// (none where it holds no count of that finding). Without a baseline, any.
bool FindingFailsAgainstBaseline(const Baseline* baseline, const std::string& file,
                                 const std::string& fullName, const std::string& name,
                                 long long count);

// The objects of the baseline with duplicates that have none now: those of
// `clean` (file and full name, checked without duplicates), those gone from
// the files of `checked` (read and checked; `seen` holds every object they
// have), and those of files not in `listed` (every file of the whole list,
// shards included) when `reportsUnlisted` (a run, or one shard of a sharded
// run, tells them).
std::vector<AbsentObject> AbsentObjects(const Baseline& baseline,
                                        const std::set<std::pair<std::string, std::string>>& seen,
                                        const std::set<std::pair<std::string, std::string>>& clean,
                                        const std::set<std::string>& checked,
                                        const std::set<std::string>& listed, bool reportsUnlisted);

} // namespace tessarin_host
