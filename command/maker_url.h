// The maker's web address, shown at the start of the progress bar's
// caption. Its one source is plugin/CMakeLists.txt, where a build may set
// its own (-DTESSARIN_MAKER_URL=...).
#pragma once

#ifndef TESSARIN_MAKER_URL
#error "TESSARIN_MAKER_URL comes from the build: see plugin/CMakeLists.txt"
#endif

inline constexpr wchar_t kMakerUrl[] = L"" TESSARIN_MAKER_URL;
