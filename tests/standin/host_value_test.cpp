// The host's text and values: conversions that a command's arguments and
// the plug-in's texts rely on.
#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "helpers.h"
#include "xsi_value.h"

namespace {

// Where isNumber is false, number is 0.0, because that is what the cast gives for a text that is
// not a number in full.
struct NumberCase {
    const wchar_t* text;
    bool isNumber;
    double number;
};

// Blanks around a number are accepted but not inside it, so "1 2" fails. A comma, a hex prefix, a
// second sign or a trailing letter makes the whole text no number: "0.001x" gives 0.0 and not
// 0.001.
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
        // The cast comes before ChangeType, which rewrites the value in place when it succeeds. In
        // the other order the cast would no longer start from the text.
        EXPECT_EQ(static_cast<double>(value), c.number);
        EXPECT_EQ(value.ChangeType(XSI::CValue::siDouble) == XSI::CStatus::OK, c.isNumber);
        // A failed ChangeType must leave the value a string, so a caller can still read the text
        // it was given.
        EXPECT_EQ(value.GetType(), c.isNumber ? XSI::CValue::siDouble : XSI::CValue::siString);
    }
}

TEST(HostValueTest, NumberTextsDoNotDependOnTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string at once, because the buffer setlocale returns may be overwritten by the
    // calls that follow.
    std::string saved = previous ? previous : "C";
    // The last is the name Windows gives a locale with a decimal comma.
    const char* const commaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "German_Germany.1252"};
    // The search has a side effect that the test needs: it stops at the first name setlocale
    // accepts, and that locale is then in force. A refused name returns null and changes nothing.
    if (std::none_of(std::begin(commaLocales), std::end(commaLocales), [](const char* name) {
            return std::setlocale(LC_NUMERIC, name) != nullptr;
        })) {
        FAIL() << "no locale with a decimal comma on this machine: scripts/install-deps makes "
                  "de_DE.UTF-8";
    }
    // A conversion that followed the locale would stop at the point and read 0 here, and would
    // write "0,5" for the value below.
    EXPECT_EQ(static_cast<double>(XSI::CValue(L"0.001")), 0.001);
    EXPECT_EQ(XSI::CString(XSI::CValue(0.5)), L"0.5");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one. The checks above are EXPECTs, which do not return early and skip this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(HostValueTest, NanAndInfinityTextsAreNumbers) {
    // Tested with isnan, because a NaN compares unequal to everything, itself included.
    EXPECT_TRUE(std::isnan(static_cast<double>(XSI::CValue(L"nan"))));
    EXPECT_EQ(static_cast<double>(XSI::CValue(L"inf")), std::numeric_limits<double>::infinity());
}

TEST(HostValueTest, NumbersBecomePlainDecimalText) {
    EXPECT_EQ(XSI::CString(XSI::CValue(0)), L"0");
    EXPECT_EQ(XSI::CString(XSI::CValue(1234567)), L"1234567");
    // Too large for 32 bits, so the text is right only if the value is kept and written as a
    // 64-bit integer.
    EXPECT_EQ(XSI::CString(XSI::CValue(std::int64_t{4049999955000})), L"4049999955000");
    EXPECT_EQ(XSI::CString(XSI::CValue(-7)), L"-7");
    EXPECT_EQ(XSI::CString(XSI::CValue(L"text")), L"text");
    EXPECT_EQ(XSI::CString(XSI::CValue()), L"");
}

TEST(HostValueTest, OtherValuesConvertAsNumbers) {
    EXPECT_EQ(static_cast<double>(XSI::CValue(3)), 3.0);
    EXPECT_EQ(static_cast<double>(XSI::CValue(true)), 1.0);
    EXPECT_EQ(static_cast<double>(XSI::CValue()), 0.0);
    XSI::CValue empty;
    // The cast and ChangeType differ for an empty value: the cast quietly gives 0.0, while
    // ChangeType reports that there was nothing to convert.
    EXPECT_NE(empty.ChangeType(XSI::CValue::siDouble), XSI::CStatus::OK);
}

TEST(HostValueTest, ArraysTravelInsideValues) {
    XSI::CValueArray values;
    values.Add(XSI::CValue(L"0.5"));
    values.Add(XSI::CValue(2));
    XSI::CValueArray back = XSI::CValue(values);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(static_cast<double>(back[0]), 0.5);
    // Index 2 is one past the last of two entries. Reading there gives an empty value, so code
    // that reads a missing argument finds siEmpty.
    EXPECT_EQ(back[2].GetType(), XSI::CValue::siEmpty);
    // A value that is no array gives an array without entries, not one that holds the value.
    EXPECT_EQ(XSI::CValueArray(XSI::CValue(1)).GetCount(), 0);
}

TEST(HostValueTest, TextJoiningAndComparison) {
    XSI::CString name(L"cube");
    // The first operand is a plain wide literal, so this also needs the form of + that takes the
    // literal on the left.
    XSI::CString joined = L"Checking object : " + name + L"\n\n" + XSI::CString(L"x");
    EXPECT_EQ(joined, L"Checking object : cube\n\nx");
    XSI::CString grown;
    for (int i = 0; i < 3; ++i) {
        grown += L",";
        grown += XSI::CString(XSI::CValue(i));
    }
    EXPECT_EQ(grown, L",0,1,2");
    XSI::CString moved = std::move(grown);
    // Each of the three rounds adds a comma and a digit, which makes six characters, all of which
    // the move must hand over.
    EXPECT_EQ(moved.Length(), 6u);
    EXPECT_NE(moved, L"");
}

// Texts of up to 12 characters are held in the text itself, longer ones on
// the host's heap: lengths on both sides of that border, and across it.
const wchar_t* const kTextsAroundTheBorder[] = {
    L"",
    L"x",
    L"-2147483648",  // 11
    L"Tessarin_Me",  // 11
    L"ReturnValue!", // 12
    L"Arguments_12",
    L"ActivateEdge_", // 13
    L"Duplicate Edges Found : 24745",
};

// What a text must give back: its characters, NUL-terminated, its length.
void ExpectHolds(const XSI::CString& text, const std::wstring& expected) {
    // Building the string from the pointer stops at the first NUL, so a wrong stored length could
    // slip through here; Length is therefore compared on its own below.
    EXPECT_EQ(std::wstring(text.GetWideString()), expected);
    // The index one past the last character must hold the terminator, since callers read the text
    // as a C string.
    EXPECT_EQ(text.GetWideString()[expected.size()], L'\0');
    EXPECT_EQ(text.Length(), expected.size());
    EXPECT_EQ(text.IsEmpty(), expected.empty());
    EXPECT_TRUE(text == expected.c_str());
}

TEST(HostValueTest, TextsOfEveryLengthCopyMoveAndAssignWhole) {
    for (const wchar_t* chars : kTextsAroundTheBorder) {
        const std::wstring expected = chars;
        SCOPED_TRACE(testing::PrintToString(expected));
        XSI::CString text(chars);
        ExpectHolds(text, expected);

        XSI::CString copy(text);
        ExpectHolds(copy, expected);
        // The source is checked again after the copy: copying must neither take its characters nor
        // change them.
        ExpectHolds(text, expected);
        EXPECT_TRUE(copy == text);

        XSI::CString moved(std::move(copy));
        ExpectHolds(moved, expected);
        // A moved-from text reads as empty and takes a new text.
        ExpectHolds(copy, L"");
        copy = L"again";
        ExpectHolds(copy, L"again");

        // Eight earlier texts against eight new ones give 64 pairs, so an assignment meets every
        // change between the two ways of storing, such as a 28-character text replaced by "x" and
        // the reverse.
        for (const wchar_t* previous : kTextsAroundTheBorder) {
            XSI::CString assigned(previous);
            assigned = text;
            ExpectHolds(assigned, expected);
            XSI::CString moveAssigned(previous);
            // The move takes from a temporary copy, so text itself keeps its characters for the
            // next round.
            moveAssigned = XSI::CString(text);
            ExpectHolds(moveAssigned, expected);
        }
        XSI::CString& self = text;
        // Assigning a text to itself must not release or overwrite its characters before they have
        // been read.
        text = self;
        ExpectHolds(text, expected);
    }
}

TEST(HostValueTest, TextsGrowAcrossTheBorderWhole) {
    for (const wchar_t* left : kTextsAroundTheBorder) {
        for (const wchar_t* right : kTextsAroundTheBorder) {
            const std::wstring expected = std::wstring(left) + right;
            SCOPED_TRACE(testing::PrintToString(expected));
            // The forms of + and += each meet every pair. "Tessarin_Me" and "x" make 12 characters
            // and still fit in the text itself; "ReturnValue!" and "x" make 13 and move to the
            // heap.
            ExpectHolds(XSI::CString(left) + right, expected);
            ExpectHolds(XSI::CString(left) + XSI::CString(right), expected);
            ExpectHolds(left + XSI::CString(right), expected);
            XSI::CString grown(left);
            grown += right;
            ExpectHolds(grown, expected);
            XSI::CString grownByText(left);
            grownByText += XSI::CString(right);
            ExpectHolds(grownByText, expected);
            // The list holds different texts of equal length, two of 11 and two of 12 characters,
            // so a comparison that looked at lengths alone would fail.
            EXPECT_EQ(XSI::CString(left) == XSI::CString(right), std::wstring(left) == right);
        }
        // A text appended to itself, held in place or not.
        XSI::CString twice(left);
        // Source and target are the same text here. If growing it moves the characters, the
        // appended part must still come from valid storage: "ReturnValue!" goes from 12 characters
        // in place to 24 on the heap.
        twice += twice;
        ExpectHolds(twice, std::wstring(left) + left);
    }
}

TEST(HostValueTest, ATextGrownOneCharacterAtATimeStaysWhole) {
    XSI::CString grown;
    std::wstring expected;
    // Forty rounds run from a to z and on to n. The border is crossed at k = 12, when the length
    // becomes 13, and the later rounds grow a text that is already on the heap.
    for (int k = 0; k < 40; ++k) {
        const wchar_t next[] = {static_cast<wchar_t>(L'a' + k % 26), L'\0'};
        grown += next;
        expected += next;
        ExpectHolds(grown, expected);
    }
}

// Every kind of value through a copy, a move and an assignment: what it
// holds as a number and as text stays.
TEST(HostValueTest, ValuesOfEveryKindCopyMoveAndAssignWhole) {
    XSI::CValueArray pair;
    pair.Add(XSI::CValue(1));
    // At 25 characters this entry is itself held on the heap, so copying the array has to copy
    // such a text properly too.
    pair.Add(XSI::CValue(L"a text longer than twelve"));
    struct ValueCase {
        const char* name;
        XSI::CValue value;
        XSI::CValue::DataType type;
        double number;
        const wchar_t* text;
    };
    // The largest 64-bit integer has no exact double: the cast rounds it to 2 to the power 63, as
    // the literal in the table does, while its text keeps every digit. The long text begins with a
    // number but is not one in full, so it converts to 0.0.
    const ValueCase cases[] = {
        {"empty", XSI::CValue(), XSI::CValue::siEmpty, 0.0, L""},
        {"true", XSI::CValue(true), XSI::CValue::siBool, 1.0, L"True"},
        {"false", XSI::CValue(false), XSI::CValue::siBool, 0.0, L"False"},
        {"smallest int", XSI::CValue(INT_MIN), XSI::CValue::siInt4, INT_MIN, L"-2147483648"},
        {"largest int", XSI::CValue(INT_MAX), XSI::CValue::siInt4, INT_MAX, L"2147483647"},
        {"largest 64-bit int", XSI::CValue(std::numeric_limits<std::int64_t>::max()),
         XSI::CValue::siInt8, 9223372036854775807.0, L"9223372036854775807"},
        {"double", XSI::CValue(-0.001), XSI::CValue::siDouble, -0.001, L"-0.001"},
        {"largest double", XSI::CValue(1.7976931348623157e308), XSI::CValue::siDouble,
         1.7976931348623157e308, L"1.7976931348623157e+308"},
        {"short text", XSI::CValue(L"0.5"), XSI::CValue::siString, 0.5, L"0.5"},
        {"long text", XSI::CValue(XSI::CString(L"  12.25 and more")), XSI::CValue::siString, 0.0,
         L"  12.25 and more"},
        {"array", XSI::CValue(pair), XSI::CValue::siArray, 0.0, L""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One value is read in all four ways, and the conversion that does not fit its kind must
        // give the neutral result: only the array has entries, two of them, and it reads as 0.0
        // and as an empty text.
        auto expectHolds = [&c](const XSI::CValue& value) {
            EXPECT_EQ(value.GetType(), c.type);
            EXPECT_EQ(static_cast<double>(value), c.number);
            EXPECT_EQ(XSI::CString(value), c.text);
            EXPECT_EQ(XSI::CValueArray(value).GetCount(), c.type == XSI::CValue::siArray ? 2 : 0);
        };
        XSI::CValue copy(c.value);
        expectHolds(copy);
        expectHolds(c.value);
        XSI::CValue moved(std::move(copy));
        expectHolds(moved);
        // A moved-from value becomes empty and does not keep its former type, so it can no longer
        // claim the text or array it gave away.
        EXPECT_EQ(copy.GetType(), XSI::CValue::siEmpty);
        // Each kind is assigned over each of the eleven, itself included. The target must let go
        // of what it held, such as a heap text or an array, before it takes on a plain number.
        for (const ValueCase& previous : cases) {
            XSI::CValue assigned(previous.value);
            assigned = c.value;
            expectHolds(assigned);
            XSI::CValue moveAssigned(previous.value);
            moveAssigned = XSI::CValue(c.value);
            expectHolds(moveAssigned);
        }
        XSI::CValue& self = moved;
        moved = self;
        expectHolds(moved);
    }
    XSI::CValueArray back = XSI::CValue(pair);
    // Read after all the copies and moves above: the entries of the array they were made from must
    // be untouched.
    EXPECT_EQ(XSI::CString(back[1]), L"a text longer than twelve");
}

TEST(HostValueTest, ValuesChangeTypeOrStayAsTheyWere) {
    XSI::CValue number(7);
    EXPECT_EQ(number.ChangeType(XSI::CValue::siString), XSI::CStatus::OK);
    EXPECT_EQ(number.GetType(), XSI::CValue::siString);
    EXPECT_EQ(XSI::CString(number), L"7");
    // The number goes back through its own text: 7 becomes "7" and then 7.0, so it ends as a
    // double and not as the integer it started as.
    EXPECT_EQ(number.ChangeType(XSI::CValue::siDouble), XSI::CStatus::OK);
    EXPECT_EQ(number.GetType(), XSI::CValue::siDouble);
    EXPECT_EQ(static_cast<double>(number), 7.0);

    XSI::CValue yes(true);
    EXPECT_EQ(yes.ChangeType(XSI::CValue::siDouble), XSI::CStatus::OK);
    EXPECT_EQ(static_cast<double>(yes), 1.0);

    XSI::CValueArray none;
    XSI::CValue array(none);
    EXPECT_NE(array.ChangeType(XSI::CValue::siString), XSI::CStatus::OK);
    EXPECT_NE(array.ChangeType(XSI::CValue::siDouble), XSI::CStatus::OK);
    // Both refused conversions must leave the array an array, even though this one is empty and
    // would lose no entries.
    EXPECT_EQ(array.GetType(), XSI::CValue::siArray);
}

TEST(HostValueTest, ArraysCopyAndMoveWithTheirEntries) {
    XSI::CValueArray empty;
    XSI::CValueArray emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetCount(), 0);
    emptyCopy.Add(XSI::CValue(3));
    EXPECT_EQ(emptyCopy.GetCount(), 1);
    // Adding to the copy must not show in the source: two arrays that are both empty share nothing
    // that could grow.
    EXPECT_EQ(empty.GetCount(), 0);

    XSI::CValueArray values;
    for (int k = 0; k < 20; ++k) {
        values.Add(XSI::CValue(k));
    }
    XSI::CValueArray copy(values);
    // Self-assignment has to keep all twenty entries; the count and the texts are checked after
    // the move below.
    copy = copy;
    XSI::CValueArray moved(std::move(copy));
    EXPECT_EQ(copy.GetCount(), 0);
    ASSERT_EQ(moved.GetCount(), 20);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(XSI::CString(moved[k]), XSI::CString(XSI::CValue(k)));
    }
    // Assigning an empty array has to drop the twenty entries the target held, not leave them in
    // place.
    moved = empty;
    EXPECT_EQ(moved.GetCount(), 0);
}

} // namespace
