// The pieces of the message box in which the command reports its result:
// the command builds its report from them, and whoever reads a report back
// (the host program's summary and baseline) looks for the same pieces.
//
//   Checking object : cube
//
//   Found : 3 duplicate edge[s].
#pragma once

// Before the examined object's name.
inline constexpr wchar_t kReportObjectLead[] = L"Checking object : ";
// After the name when the run found duplicates, before their number.
inline constexpr wchar_t kReportFoundLead[] = L"\n\nFound : ";
// After the number; "[s]" stands as it is, whatever the number.
inline constexpr wchar_t kReportFoundTail[] = L" duplicate edge[s].";
// After the name when the run found none.
inline constexpr wchar_t kReportNoneFound[] = L"\n\nNo duplicate edges found.";
inline constexpr wchar_t kReportCaption[] = L"Tessarin";
