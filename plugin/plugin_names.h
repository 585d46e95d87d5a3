// The names by which the host, its scripts and its menus know the plug-in
// and its command: the plug-in defines them with these, and whoever runs the
// command (the host program, the benchmarks) calls it by them.
#pragma once

inline constexpr wchar_t kPluginName[] = L"TessarinPlugin";
inline constexpr wchar_t kCommandName[] = L"Tessarin";
inline constexpr wchar_t kMenuName[] = L"Tessarin_Menu";
// The command's one argument, and its default: a text, not a number.
inline constexpr wchar_t kThresholdArgument[] = L"Threshold";
inline constexpr wchar_t kDefaultThreshold[] = L"0.001";
