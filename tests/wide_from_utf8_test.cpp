// An exception's UTF-8 text in the host's wide characters.
#include <gtest/gtest.h>

#include "command_run.h"

namespace {

TEST(WideFromUtf8Test, DecodesWellFormedTextAndReplacesEveryStrayByte) {
    // Each byte that belongs to no valid sequence gives one U+FFFD, so the five bytes of the
    // overlong forms give five. The literal "\xe2" is split from "a" because the escape would
    // otherwise take in the a as a hex digit, and the strings with a NUL are built with their
    // length so they do not end at it.
    const struct {
        const char* name;
        std::string utf8;
        std::wstring wide;
    } cases[] = {
        {"ASCII", "out of range", L"out of range"},
        {"two, three and four bytes", "\xc3\xa4 \xe2\x9c\x93 \xf0\x9d\x84\x9e", L"ä ✓ 𝄞"},
        {"a lone continuation byte", "a\x80z", L"a\ufffdz"},
        {"a sequence cut short at the end", "a\xe2\x9c", L"a\ufffd\ufffd"},
        {"a sequence cut short by ASCII",
         "\xe2"
         "a",
         L"\ufffda"},
        {"an overlong form", "\xc0\xaf\xe0\x80\xaf", L"\ufffd\ufffd\ufffd\ufffd\ufffd"},
        {"a surrogate", "\xed\xa0\x80", L"\ufffd\ufffd\ufffd"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", L"\ufffd\ufffd\ufffd\ufffd"},
        {"the last code point", "\xf4\x8f\xbf\xbf", L"\U0010ffff"},
        {"a NUL inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    }
}

} // namespace
