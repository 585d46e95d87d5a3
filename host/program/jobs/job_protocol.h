// What passes between the program and its jobs: frames, each a kind, then
// the length of its bytes in decimal and a line end, then the bytes. Every
// kind is named here, with what its bytes carry.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessarin_host {

struct JobFrame {
    char kind;
    std::string bytes;
};

// Kinds from the program to a job. Its first frame is the settings, once.
inline constexpr char kSettingsFrame = 'H';  // how the job checks its files (JobCheckSettingsBytes)
inline constexpr char kCheckFileFrame = 'F'; // the path of the file to check
inline constexpr char kCancelFrame = 'C';    // none: cancel the running scan, and the file's others
inline constexpr char kQuitFrame = 'Q';      // none: no more files

// Kinds from a job back, for the file it checks, in the order it sends
// them; its last frame is the outcome, a progress frame may come at any
// time.
inline constexpr char kReportTextFrame = 'O';   // text for the report, as it comes
inline constexpr char kErrorTextFrame = 'E';    // text for the error stream, as it comes
inline constexpr char kObjectBeginsFrame = 'S'; // none: an object's check begins
// With --html, before the outcome: one object's page pairs and view
// (PageViewBytes).
inline constexpr char kPageViewFrame = 'V';
inline constexpr char kProgressFrame = 'P'; // the bar's "value/maximum", empty when it is hidden
inline constexpr char kOutcomeFrame = 'R';  // the file's outcome (FileOutcomeJson)
// After a cancel, in place of the outcome of each file the job holds and
// has not begun.
inline constexpr char kNotCheckedFrame = 'N'; // none

// One frame of `kind` carrying `bytes`.
std::string FrameBytes(char kind, std::string_view bytes);

// Cuts a stream of bytes into frames.
class FrameReader {
public:
    void Add(std::string_view bytes) { m_pending.append(bytes); }
    // The next whole frame, if one has come; throws std::runtime_error for
    // bytes that are no frame.
    std::optional<JobFrame> Next();

private:
    std::string m_pending;
    std::size_t m_start = 0;
};

} // namespace tessarin_host
