// tessarin-host: runs the plug-in's command on the objects of mesh files in
// the stand-in host, and shows what the host shows.
#include <optional>
#include <string>
#include <vector>

#include "checked_output.h"
#include "crash_ending.h"
#include "heap_reuse.h"
#include "job_worker.h"
#include "options.h"
#include "program_arguments.h"
#include "shard_merge.h"
#include "standard_streams.h"
#include "tree_run.h"

int main(int argc, char** argv) {
    using namespace tessarin_host;
    EndAtOnceOnCrash();
    HoldClosedStandardStreams();
    KeepFreedMemoryForReuse();
    CheckedOutput output(stdout, "standard output");
    Options options;
    const std::vector<std::string> arguments = ProgramArguments(argc, argv);
    // These pointers lead into the strings of `arguments`, which must therefore stay alive and
    // unchanged until the program ends.
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments) {
        argumentTexts.push_back(argument.c_str());
    }
    // Tested before the options are parsed, so a mesh file named just "merge" cannot come first.
    // The word takes the program name's place: "tessarin-host merge a b" passes 3 texts, "merge"
    // at index 0.
    if (argumentTexts.size() > 1 && std::string(argumentTexts[1]) == "merge") {
        return RunMerge(static_cast<int>(argumentTexts.size()) - 1, argumentTexts.data() + 1,
                        output);
    }
    // Any status ends the run, even 0 after the help; only an empty optional goes on.
    if (std::optional<int> status = ParseOptions(static_cast<int>(argumentTexts.size()),
                                                 argumentTexts.data(), options, output)) {
        return *status;
    }
    return options.jobWorker ? RunAsJob() : RunChecks(options, argv[0], output);
}
