// The host's text and values: conversions that a command's arguments and
// the plug-in's texts rely on.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <iterator>
#include <limits>

#include "helpers.h"
#include "xsi_value.h"

namespace {

// The expected number is also checked for text that is not a number; there it is 0.0, what the
// cast yields.
struct NumberCase {
    const wchar_t* text;
    bool isNumber;
    double number;
};

// Blanks around a number are accepted, but the rest must be a number in full. "0.001x" and "1 2"
// would give a value to a parser that stops at the first bad character, and "0x10" to one that
// reads hexadecimal; here they are not numbers.
const NumberCase kNumberTexts[] = {
    {L"0.001", true, 0.001}, {L"  2.5\t", true, 2.5}, {L"1e-3", true, 0.001},
    {L"+1", true, 1.0},      {L"-0.25", true, -0.25}, {L"1e308", true, 1e308},
    {L"abc", false, 0.0},    {L"", false, 0.0},       {L"   ", false, 0.0},
    {L"1,5", false, 0.0},    {L"0.001x", false, 0.0}, {L"0x10", false, 0.0},
    {L"+-1", false, 0.0},    {L"1 2", false, 0.0},    {L"\u00b9", false, 0.0},
};

TEST(HostValueTest, TextConvertsToANumberOnlyWhenItIsOneInFull) {
    for (const NumberCase& c : kNumberTexts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        XSI::CValue value(c.text);
        // The cast comes first because ChangeType alters the value in place. When ChangeType
        // fails, the value stays a string.
        EXPECT_EQ(static_cast<double>(value), c.number);
        EXPECT_EQ(value.ChangeType(XSI::CValue::siDouble) == XSI::CStatus::OK, c.isNumber);
        EXPECT_EQ(value.GetType(), c.isNumber ? XSI::CValue::siDouble : XSI::CValue::siString);
    }
}

TEST(HostValueTest, NumberTextsDoNotDependOnTheProcessLocale) {
    // Passing nullptr only asks for the current locale. The name is copied into a string because
    // later setlocale calls may overwrite the buffer it points to.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    // The last is the name Windows gives a locale with a decimal comma.
    const char* const commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "German_Germany.1252"};
    // The predicate has an effect: setlocale switches the locale when it succeeds, and none_of
    // stops at the first success. That locale with a decimal comma is then in force for the checks
    // below.
    if (std::none_of(std::begin(commaLocales), std::end(commaLocales), [](const char* name) {
            return std::setlocale(LC_NUMERIC, name) != nullptr;
        })) {
        FAIL() << "no locale with a decimal comma on this machine: scripts/install-deps makes "
                  "de_DE.UTF-8";
    }
    EXPECT_EQ(static_cast<double>(XSI::CValue(L"0.001")), 0.001);
    EXPECT_EQ(XSI::CString(XSI::CValue(0.5)), L"0.5");
    // The locale belongs to the whole process, so it must be put back for later tests. The checks
    // above use EXPECT, which carries on after a failure, so this line is still reached.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(HostValueTest, NanAndInfinityTextsAreNumbers) {
    EXPECT_TRUE(std::isnan(static_cast<double>(XSI::CValue(L"nan"))));
    EXPECT_EQ(static_cast<double>(XSI::CValue(L"inf")), std::numeric_limits<double>::infinity());
}

TEST(HostValueTest, NumbersBecomePlainDecimalText) {
    EXPECT_EQ(XSI::CString(XSI::CValue(0)), L"0");
    EXPECT_EQ(XSI::CString(XSI::CValue(1234567)), L"1234567");
    // The number needs more than 32 bits and must come out digit by digit, with no exponent.
    EXPECT_EQ(XSI::CString(XSI::CValue(std::int64_t{4049999955000})), L"4049999955000");
    EXPECT_EQ(XSI::CString(XSI::CValue(-7)), L"-7");
    EXPECT_EQ(XSI::CString(XSI::CValue(L"text")), L"text");
    EXPECT_EQ(XSI::CString(XSI::CValue()), L"");
}

// An empty value casts to 0.0 but refuses ChangeType, so only ChangeType tells a missing value
// from a real zero.
TEST(HostValueTest, OtherValuesConvertAsNumbers) {
    EXPECT_EQ(static_cast<double>(XSI::CValue(3)), 3.0);
    EXPECT_EQ(static_cast<double>(XSI::CValue(true)), 1.0);
    EXPECT_EQ(static_cast<double>(XSI::CValue()), 0.0);
    XSI::CValue empty;
    EXPECT_NE(empty.ChangeType(XSI::CValue::siDouble), XSI::CStatus::OK);
}

TEST(HostValueTest, ArraysTravelInsideValues) {
    XSI::CValueArray values;
    values.Add(XSI::CValue(L"0.5"));
    values.Add(XSI::CValue(2));
    XSI::CValueArray back = XSI::CValue(values);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(static_cast<double>(back[0]), 0.5);
    // Index 2 is past the end of the two values; reading there gives an empty value.
    EXPECT_EQ(back[2].GetType(), XSI::CValue::siEmpty);
    // A value that holds no array converts to an array of length 0.
    EXPECT_EQ(XSI::CValueArray(XSI::CValue(1)).GetCount(), 0);
}

TEST(HostValueTest, TextJoiningAndComparison) {
    XSI::CString name(L"cube");
    XSI::CString joined = L"Checking object : " + name + L"\n\n" + XSI::CString(L"x");
    EXPECT_EQ(joined, L"Checking object : cube\n\nx");
    XSI::CString grown;
    // Each turn adds a comma before its number, so the text begins with a comma and is six
    // characters long: ",0,1,2".
    for (int i = 0; i < 3; ++i) {
        grown += L",";
        grown += XSI::CString(XSI::CValue(i));
    }
    EXPECT_EQ(grown, L",0,1,2");
    XSI::CString moved = std::move(grown);
    EXPECT_EQ(moved.Length(), 6u);
    EXPECT_NE(moved, L"");
}

} // namespace
