// The host's text, variant value and array of values.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host_state.h"
#include "xsi_string.h"
#include "xsi_value.h"

namespace XSI {

// Every text, value and array of values that is made counts towards the
// failures that a test asks for (standin::FailAllocationAfter), held in
// place or not, so that memory can be made to run out at any one of them
// while a plug-in runs, as it can in a host whose texts all take heap.
// Moves take nothing and count nothing.

static std::size_t LengthOf(const wchar_t* text) {
    // A null pointer counts as an empty text, so Append gets length 0 and copies nothing from it.
    return text ? std::wcslen(text) : 0;
}

// A capacity of 0 marks a text held in place, with m_chars on m_inPlace; above 0, m_chars owns a
// heap block of m_capacity + 1 characters. The copying and converting constructors delegate here,
// so that each text counts once and the destructor still runs if their Append throws.
CString::CString() : m_chars(m_inPlace), m_length(0), m_capacity(0), m_inPlace{} {
    standin::CountAllocation();
}
CString::CString(const wchar_t* text) : CString() {
    Append(text, LengthOf(text));
}
CString::CString(const CString& other) : CString() {
    Append(other.m_chars, other.m_length);
}
// Does not delegate to the default constructor, because counting an allocation can throw and this
// constructor is noexcept.
CString::CString(CString&& other) noexcept
    : m_chars(m_inPlace), m_length(0), m_capacity(0), m_inPlace{} {
    TakeFrom(other);
}
// The copy is complete before this text gives anything up, so a failed allocation leaves it as it
// was.
CString& CString::operator=(const CString& other) {
    if (this != &other) {
        *this = CString(other);
    }
    return *this;
}
CString& CString::operator=(CString&& other) noexcept {
    // Without this test a move onto itself would free the block and then take it back.
    if (this != &other) {
        if (m_capacity > 0) {
            delete[] m_chars;
        }
        TakeFrom(other);
    }
    return *this;
}
CString::~CString() {
    if (m_capacity > 0) {
        delete[] m_chars;
    }
}

// Takes the other's text, whose block this text does not hold, and leaves
// the other empty.
void CString::TakeFrom(CString& other) noexcept {
    m_length = other.m_length;
    m_capacity = other.m_capacity;
    if (other.m_capacity > 0) {
        m_chars = other.m_chars;
    } else {
        m_chars = m_inPlace;
        // The characters are copied, since m_chars must point into this object's own array, never
        // into the other's. The + 1 takes the terminator along.
        std::copy_n(other.m_inPlace, std::size_t{other.m_length} + 1, m_inPlace);
    }
    // Back in place with capacity 0, the other no longer owns the block, and its destructor will
    // not free it a second time.
    other.m_chars = other.m_inPlace;
    other.m_length = 0;
    other.m_capacity = 0;
    other.m_inPlace[0] = L'\0';
}

// The longest text, so that a length and twice a capacity fit the counts.
constexpr std::size_t kLongestText = UINT_MAX / 2;

// `chars` may lie inside this very text. A block that is too small is
// replaced by one twice as large at least, so that appending stays linear.
void CString::Append(const wchar_t* chars, std::size_t length) {
    const std::size_t capacity = m_capacity > 0 ? m_capacity : kInPlaceLength;
    const std::size_t joined = m_length + length;
    if (joined > capacity) {
        // Checked before anything changes, so the text is intact when this throws.
        if (joined > kLongestText) {
            throw std::length_error("a text of more than 2^31 - 1 characters");
        }
        // A full capacity of 100 that gets 1 more character grows to max(101, 200) = 200; one that
        // gets 150 more grows to max(250, 200) = 250.
        const std::size_t grown = std::min(std::max(joined, 2 * capacity), kLongestText);
        auto* block = new wchar_t[grown + 1];
        std::copy_n(m_chars, m_length, block);
        // Copied before the old block is freed, because `chars` may point into that block, as when
        // a text is appended to itself.
        std::copy_n(chars, length, block + m_length);
        if (m_capacity > 0) {
            delete[] m_chars;
        }
        m_chars = block;
        m_capacity = static_cast<unsigned>(grown);
    } else {
        std::copy_n(chars, length, m_chars + m_length);
    }
    m_length = static_cast<unsigned>(joined);
    // Written last, as the copy may have overwritten the old terminator. The capacity leaves this
    // character out, hence the grown + 1 above.
    m_chars[m_length] = L'\0';
}

CString CString::operator+(const wchar_t* text) const {
    CString joined(*this);
    joined.Append(text, LengthOf(text));
    return joined;
}
CString CString::operator+(const CString& text) const {
    CString joined(*this);
    joined.Append(text.m_chars, text.m_length);
    return joined;
}
CString& CString::operator+=(const wchar_t* text) {
    Append(text, LengthOf(text));
    return *this;
}
CString& CString::operator+=(const CString& text) {
    Append(text.m_chars, text.m_length);
    return *this;
}

// Goes by the stored length and not by the terminator, so two texts that differ only after an
// inner null character compare as different.
static std::wstring_view ViewOf(const CString& text) {
    return {text.GetWideString(), text.Length()};
}
// A null pointer equals the empty text, as it does in the constructor.
bool CString::operator==(const wchar_t* text) const {
    return ViewOf(*this) == std::wstring_view(text ? text : L"");
}
bool CString::operator==(const CString& text) const {
    return ViewOf(*this) == ViewOf(text);
}

CString operator+(const wchar_t* left, const CString& right) {
    CString joined(left);
    joined += right;
    return joined;
}

// The heap part of a value. m_payload.held owns one exactly while m_type is siString or siArray;
// for the other types the payload holds the number itself, or nothing of use.
struct CValue::Held {
    std::variant<std::wstring, CValueArray> held;
};

CValue::CValue() : m_type(siEmpty), m_payload{} {
    standin::CountAllocation();
}
CValue::CValue(bool value) : CValue() {
    m_type = siBool;
    m_payload.boolean = value;
}
CValue::CValue(int value) : CValue() {
    m_type = siInt4;
    m_payload.int4 = value;
}
CValue::CValue(std::int64_t value) : CValue() {
    m_type = siInt8;
    m_payload.int8 = value;
}
CValue::CValue(double value) : CValue() {
    m_type = siDouble;
    m_payload.real = value;
}
// The type is set only after `new` has succeeded. If it throws, the destructor runs, since the
// delegated constructor has finished, and must find siEmpty so that it deletes nothing.
CValue::CValue(const wchar_t* text) : CValue() {
    m_payload.held = new Held{std::wstring(text ? text : L"")};
    m_type = siString;
}
CValue::CValue(const CString& text) : CValue() {
    m_payload.held = new Held{std::wstring(text.GetWideString(), text.Length())};
    m_type = siString;
}
// Copies the array with its entries, and each copy counts: a value made from an array of three
// numbers counts 5, for the value itself, the array and the three entries.
CValue::CValue(const CValueArray& values) : CValue() {
    m_payload.held = new Held{values};
    m_type = siArray;
}
CValue::CValue(const CValue& other) : CValue() {
    CopyFrom(other);
}
// The payload is copied as it stands; turning the other to siEmpty is what passes on the ownership
// of a held text or array.
CValue::CValue(CValue&& other) noexcept
    : m_type(std::exchange(other.m_type, siEmpty)), m_payload(other.m_payload) {}
CValue& CValue::operator=(const CValue& other) {
    if (this != &other) {
        *this = CValue(other);
    }
    return *this;
}
// The old content moves into `other` and is freed when that is destroyed, which for a temporary is
// at the end of the statement.
CValue& CValue::operator=(CValue&& other) noexcept {
    std::swap(m_type, other.m_type);
    std::swap(m_payload, other.m_payload);
    return *this;
}
CValue::~CValue() {
    if (m_type == siString || m_type == siArray) {
        delete m_payload.held;
    }
}

// Only for a value that holds nothing yet.
void CValue::CopyFrom(const CValue& other) {
    if (other.m_type == siString || other.m_type == siArray) {
        // A deep copy, so that no two values share a Held. The type follows below, once this can
        // no longer throw.
        m_payload.held = new Held(*other.m_payload.held);
    } else {
        m_payload = other.m_payload;
    }
    m_type = other.m_type;
}

CValue::DataType CValue::GetType() const {
    return m_type;
}

// The number a text stands for, in full; false when it is not one.
static bool ParseNumber(const std::wstring& text, double& number) {
    std::size_t first = text.find_first_not_of(L" \t");
    std::size_t last = text.find_last_not_of(L" \t");
    // Empty, or nothing but blanks and tabs.
    if (first == std::wstring::npos) {
        return false;
    }
    std::string narrow;
    for (std::size_t i = first; i <= last; ++i) {
        // Refused before the cast below, which could otherwise cut a wide character down to a
        // digit: 0x131 would become 0x31, a '1'. An inner tab is refused here too.
        if (text[i] > 0x7e || text[i] < 0x20) {
            return false;
        }
        narrow += static_cast<char>(text[i]);
    }
    const char* begin = narrow.data();
    const char* end = begin + narrow.size();
    // std::from_chars takes no leading plus, so one is skipped. "+-5" keeps its plus and fails,
    // where skipping it would give -5; a lone "+" fails as well.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') {
        ++begin;
    }
    auto [stop, error] = std::from_chars(begin, end, number);
    // The whole text must be used up, so "12abc" and "1 2" are refused, and so is a number out of
    // range, such as "1e999".
    return error == std::errc() && stop == end;
}

// Converts to siDouble or siString only; any other new type is refused, even siBool to siInt4. A
// refused or failed change leaves the value as it was, because the new value is built before it is
// assigned.
CStatus CValue::ChangeType(DataType type) {
    if (type == GetType()) {
        return CStatus::OK;
    }
    switch (type) {
    case siDouble: {
        double number = 0.0;
        if (m_type == siString) {
            // Stricter than the conversion to double, which turns an unreadable text into 0.0
            // without a word.
            if (!ParseNumber(std::get<std::wstring>(m_payload.held->held), number)) {
                return CStatus::InvalidArgument;
            }
        } else if (m_type == siEmpty || m_type == siArray) {
            return CStatus::InvalidArgument;
        } else {
            // Only siBool, siInt4 and siInt8 get here. An siInt8 beyond 2^53 may be rounded:
            // 9007199254740993 becomes 9007199254740992.
            number = static_cast<double>(*this);
        }
        *this = CValue(number);
        return CStatus::OK;
    }
    case siString:
        // Refused because the text of an array is empty, and its entries would be lost. An siEmpty
        // value does become an empty text.
        if (GetType() == siArray) {
            return CStatus::InvalidArgument;
        }
        *this = CValue(CString(*this));
        return CStatus::OK;
    default:
        return CStatus::InvalidArgument;
    }
}

// Never fails: an empty value, an array and a text that is no number all give 0.0, so a caller
// that must tell these from a real zero uses ChangeType.
CValue::operator double() const {
    switch (m_type) {
    case siBool:
        return m_payload.boolean ? 1.0 : 0.0;
    case siInt4:
        return m_payload.int4;
    case siInt8:
        return static_cast<double>(m_payload.int8);
    case siDouble:
        return m_payload.real;
    case siString: {
        double number = 0.0;
        return ParseNumber(std::get<std::wstring>(m_payload.held->held), number) ? number : 0.0;
    }
    case siEmpty:
    case siArray:
        break;
    }
    return 0.0;
}

// Gives a copy, so adding to the result does not change this value. A value of another type gives
// an empty array, not an array of one.
CValue::operator CValueArray() const {
    if (m_type == siArray) {
        return std::get<CValueArray>(m_payload.held->held);
    }
    return CValueArray();
}

// A number in plain decimal, the shortest text that reads back as it;
// returns its length.
template <typename Number> static std::size_t DecimalText(Number number, wchar_t (&wide)[64]) {
    // 64 characters hold any 64-bit integer and the shortest form of any double, so the error
    // branch is a mere precaution; it would yield an empty text.
    char digits[64];
    auto [stop, error] = std::to_chars(digits, digits + sizeof digits, number);
    if (error != std::errc()) {
        return 0;
    }
    auto length = static_cast<std::size_t>(stop - digits);
    // std::to_chars writes ASCII only, so the cast widens each character unchanged. No terminator
    // is added; the caller goes by the length.
    for (std::size_t k = 0; k < length; ++k) {
        wide[k] = static_cast<wchar_t>(digits[k]);
    }
    return length;
}

CString::CString(const CValue& value) : CString() {
    wchar_t wide[64];
    switch (value.m_type) {
    case CValue::siBool:
        Append(value.m_payload.boolean ? L"True" : L"False", value.m_payload.boolean ? 4 : 5);
        break;
    case CValue::siInt4:
        // The order in which the two arguments are evaluated does not matter: the first is just
        // the buffer's address, and Append reads the buffer after DecimalText has filled it.
        Append(wide, DecimalText(value.m_payload.int4, wide));
        break;
    case CValue::siInt8:
        Append(wide, DecimalText(value.m_payload.int8, wide));
        break;
    case CValue::siDouble:
        Append(wide, DecimalText(value.m_payload.real, wide));
        break;
    case CValue::siString: {
        const std::wstring& chars = std::get<std::wstring>(value.m_payload.held->held);
        Append(chars.data(), chars.size());
        break;
    }
    case CValue::siEmpty:
    case CValue::siArray:
        break;
    }
}

// Arrays hold values and values hold arrays, each through a pointer to a type completed here,
// which lets the two contain each other to any depth.
struct CValueArray::Values {
    std::vector<CValue> entries;
};

// An empty array holds no Values until its first entry is added.
CValueArray::CValueArray() : m_values(nullptr) {
    standin::CountAllocation();
}
CValueArray::CValueArray(const CValueArray& other) : CValueArray() {
    if (other.m_values) {
        m_values = new Values(*other.m_values);
    }
}
CValueArray::CValueArray(CValueArray&& other) noexcept
    : m_values(std::exchange(other.m_values, nullptr)) {}
CValueArray& CValueArray::operator=(const CValueArray& other) {
    if (this != &other) {
        // The copy is made first, so a failure leaves this array unchanged; after the swap it
        // carries the old entries away.
        CValueArray copy(other);
        std::swap(m_values, copy.m_values);
    }
    return *this;
}
CValueArray& CValueArray::operator=(CValueArray&& other) noexcept {
    std::swap(m_values, other.m_values);
    return *this;
}
CValueArray::~CValueArray() {
    delete m_values;
}

int CValueArray::GetCount() const {
    return m_values ? static_cast<int>(m_values->entries.size()) : 0;
}
// The value may be an entry of this very array, which push_back allows for. When the vector grows
// it moves its entries, as CValue's move is noexcept, so only the new copy counts. References from
// operator[] do not survive such growth.
void CValueArray::Add(const CValue& value) {
    if (!m_values) {
        m_values = new Values;
    }
    m_values->entries.push_back(value);
}
const CValue& CValueArray::operator[](int index) const {
    // Static, so that the reference returned for an index out of range, negative ones included,
    // stays valid after the call.
    static const CValue empty;
    if (index < 0 || index >= GetCount()) {
        return empty;
    }
    return m_values->entries[static_cast<std::size_t>(index)];
}

} // namespace XSI
