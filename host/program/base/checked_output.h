// Everything the program writes for its users goes through a CheckedOutput:
// standard output, and every file the program writes. A write that fails,
// or that writes less than it was given, is never lost silently: the output
// keeps the first failure and its reason, so that the program can stop and
// say what could not be written, and where.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tessarin_host {

class CheckedOutput {
public:
    // Writes to an open stream, which stays open and the caller's. `name`
    // names it in messages: "standard output".
    CheckedOutput(std::FILE* stream, std::string name);
    // How a file is written.
    enum class Writing {
        // Into the file at the path, created or emptied first: what was
        // written shows at once, as reports do as the files are checked.
        AsItGoes,
        // Into a new file beside it, which takes the path's place once Close
        // finds it whole: a failure (a full disk, say) leaves what was there
        // before and no part of the new file. Where the path is there and no
        // regular file (a device, a pipe), it is written as it goes.
        Whole,
    };
    // Creates the file at `path`, or empties the one there, and writes to
    // it; named by its path, escaped for the terminal as ShownName does. A file that cannot be created is a failure
    // from the start.
    explicit CheckedOutput(const std::filesystem::path& path, Writing writing = Writing::AsItGoes);
    // Closes a file that the output created, if Close has not; a file
    // written whole that was not closed is removed, and the path left as it
    // was.
    ~CheckedOutput();
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Writes the whole of `text` and flushes it, so that it has reached the
    // system when this returns. Does nothing once the output has failed.
    // Never throws, so that it may run inside the host's calls.
    void Write(std::string_view text) noexcept;
    // Closes a file that the output created: for some files only the close
    // tells that the last bytes were not kept. A file written whole then
    // takes the path's place, unless writing it failed; then it is removed.
    // Nothing for a stream.
    void Close() noexcept;

    bool Failed() const { return m_failed; }
    // Why the first failure happened, in the system's words: "No space left
    // on device". Empty while nothing failed.
    std::string Failure() const;
    const std::string& Name() const { return m_name; }

private:
    void Fail(int error) noexcept;

    void Discard() noexcept;

    std::FILE* m_stream;
    bool m_ownsStream;
    // For a file written whole: where it goes, and the file beside it that
    // is written first; empty otherwise.
    std::filesystem::path m_path;
    std::filesystem::path m_partial;
    std::string m_name;
    bool m_failed = false;
    // The system's error number of the first failure; 0 for a write that
    // came up short without one.
    int m_error = 0;
};

} // namespace tessarin_host
