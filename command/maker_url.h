// The maker's web address, shown at the start of the progress bar's
// caption. A build may set its own (CMake: -DTESSARIN_MAKER_URL=...).
#pragma once

#ifndef TESSARIN_MAKER_URL
#define TESSARIN_MAKER_URL "www.ostmere.com"
#endif

inline constexpr wchar_t kMakerUrl[] = L"" TESSARIN_MAKER_URL;
