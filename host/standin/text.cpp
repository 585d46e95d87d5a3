// The host's text, variant value and array of values.
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "host_state.h"
#include "xsi_string.h"
#include "xsi_value.h"

namespace XSI {

// Every text, value and array of values takes its storage here, so that
// memory can be made to run out at any one of them while a plug-in runs
// (standin::FailAllocationAfter).
template <typename Storage, typename... Arguments>
static Storage* Allocate(Arguments&&... arguments) {
    standin::CountAllocation();
    return new Storage{std::forward<Arguments>(arguments)...};
}

struct CString::Text {
    std::wstring chars;
};

// A moved-from text reads as empty.
static const std::wstring& CharsOf(const CString::Text* text) {
    static const std::wstring empty;
    return text ? text->chars : empty;
}

CString::CString() : m_text(Allocate<Text>()) {}
CString::CString(const wchar_t* text) : m_text(Allocate<Text>(text ? text : L"")) {}
CString::CString(const CString& other) : m_text(Allocate<Text>(CharsOf(other.m_text))) {}
CString::CString(CString&& other) noexcept : m_text(std::exchange(other.m_text, nullptr)) {}
CString& CString::operator=(const CString& other) {
    if (this != &other) {
        CString copy(other);
        std::swap(m_text, copy.m_text);
    }
    return *this;
}
CString& CString::operator=(CString&& other) noexcept {
    std::swap(m_text, other.m_text);
    return *this;
}
CString::~CString() {
    delete m_text;
}

const wchar_t* CString::GetWideString() const {
    return CharsOf(m_text).c_str();
}
unsigned CString::Length() const {
    return static_cast<unsigned>(CharsOf(m_text).size());
}
bool CString::IsEmpty() const {
    return CharsOf(m_text).empty();
}

CString CString::operator+(const wchar_t* text) const {
    CString joined(*this);
    joined += text;
    return joined;
}
CString CString::operator+(const CString& text) const {
    return *this + text.GetWideString();
}
CString& CString::operator+=(const wchar_t* text) {
    if (!m_text) {
        m_text = new Text;
    }
    m_text->chars += text ? text : L"";
    return *this;
}
CString& CString::operator+=(const CString& text) {
    return *this += text.GetWideString();
}
bool CString::operator==(const wchar_t* text) const {
    return CharsOf(m_text) == (text ? text : L"");
}
bool CString::operator==(const CString& text) const {
    return CharsOf(m_text) == CharsOf(text.m_text);
}

CString operator+(const wchar_t* left, const CString& right) {
    return CString(left) + right;
}

struct CValue::Variant {
    std::variant<std::monostate, bool, int, std::int64_t, double, std::wstring, CValueArray> held;
};

CValue::CValue() : m_variant(Allocate<Variant>()) {}
CValue::CValue(bool value) : m_variant(Allocate<Variant>(value)) {}
CValue::CValue(int value) : m_variant(Allocate<Variant>(value)) {}
CValue::CValue(std::int64_t value) : m_variant(Allocate<Variant>(value)) {}
CValue::CValue(double value) : m_variant(Allocate<Variant>(value)) {}
CValue::CValue(const wchar_t* text)
    : m_variant(Allocate<Variant>(std::wstring(text ? text : L""))) {}
CValue::CValue(const CString& text)
    : m_variant(Allocate<Variant>(std::wstring(text.GetWideString()))) {}
CValue::CValue(const CValueArray& values) : m_variant(Allocate<Variant>(values)) {}
CValue::CValue(const CValue& other)
    : m_variant(Allocate<Variant>(other.m_variant ? *other.m_variant : Variant())) {}
CValue::CValue(CValue&& other) noexcept : m_variant(std::exchange(other.m_variant, nullptr)) {}
CValue& CValue::operator=(const CValue& other) {
    if (this != &other) {
        CValue copy(other);
        std::swap(m_variant, copy.m_variant);
    }
    return *this;
}
CValue& CValue::operator=(CValue&& other) noexcept {
    std::swap(m_variant, other.m_variant);
    return *this;
}
CValue::~CValue() {
    delete m_variant;
}

CValue::DataType CValue::GetType() const {
    if (!m_variant) {
        return siEmpty;
    }
    static constexpr DataType byIndex[] = {siEmpty,  siBool,   siInt4, siInt8,
                                           siDouble, siString, siArray};
    return byIndex[m_variant->held.index()];
}

// The number a text stands for, in full; false when it is not one.
static bool ParseNumber(const std::wstring& text, double& number) {
    std::size_t first = text.find_first_not_of(L" \t");
    std::size_t last = text.find_last_not_of(L" \t");
    if (first == std::wstring::npos) {
        return false;
    }
    std::string narrow;
    for (std::size_t i = first; i <= last; ++i) {
        if (text[i] > 0x7e || text[i] < 0x20) {
            return false;
        }
        narrow += static_cast<char>(text[i]);
    }
    const char* begin = narrow.data();
    const char* end = begin + narrow.size();
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') {
        ++begin;
    }
    auto [stop, error] = std::from_chars(begin, end, number);
    return error == std::errc() && stop == end;
}

// The value as a number, if it has one.
static bool NumberOf(const CValue::Variant* variant, double& number) {
    if (!variant) {
        return false;
    }
    return std::visit(
        [&number](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::wstring>) {
                return ParseNumber(held, number);
            } else if constexpr (std::is_same_v<Held, std::monostate> ||
                                 std::is_same_v<Held, CValueArray>) {
                return false;
            } else {
                number = static_cast<double>(held);
                return true;
            }
        },
        variant->held);
}

CStatus CValue::ChangeType(DataType type) {
    if (type == GetType()) {
        return CStatus::OK;
    }
    double number = 0.0;
    switch (type) {
    case siDouble:
        if (!NumberOf(m_variant, number)) {
            return CStatus::InvalidArgument;
        }
        *this = CValue(number);
        return CStatus::OK;
    case siString:
        if (GetType() == siArray) {
            return CStatus::InvalidArgument;
        }
        *this = CValue(CString(*this));
        return CStatus::OK;
    default:
        return CStatus::InvalidArgument;
    }
}

CValue::operator double() const {
    double number = 0.0;
    return NumberOf(m_variant, number) ? number : 0.0;
}

CValue::operator CValueArray() const {
    if (m_variant) {
        if (auto* values = std::get_if<CValueArray>(&m_variant->held)) {
            return *values;
        }
    }
    return CValueArray();
}

template <typename Number> static std::wstring DecimalText(Number number) {
    char digits[64];
    auto [stop, error] = std::to_chars(digits, digits + sizeof digits, number);
    return error == std::errc() ? std::wstring(digits, stop) : std::wstring();
}

CString::CString(const CValue& value) : m_text(Allocate<Text>()) {
    if (!value.m_variant) {
        return;
    }
    m_text->chars = std::visit(
        [](const auto& held) -> std::wstring {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::wstring>) {
                return held;
            } else if constexpr (std::is_same_v<Held, bool>) {
                return held ? L"True" : L"False";
            } else if constexpr (std::is_same_v<Held, std::monostate> ||
                                 std::is_same_v<Held, CValueArray>) {
                return std::wstring();
            } else {
                return DecimalText(held);
            }
        },
        value.m_variant->held);
}

struct CValueArray::Values {
    std::vector<CValue> entries;
};

CValueArray::CValueArray() : m_values(Allocate<Values>()) {}
CValueArray::CValueArray(const CValueArray& other)
    : m_values(Allocate<Values>(other.m_values ? *other.m_values : Values())) {}
CValueArray::CValueArray(CValueArray&& other) noexcept
    : m_values(std::exchange(other.m_values, nullptr)) {}
CValueArray& CValueArray::operator=(const CValueArray& other) {
    if (this != &other) {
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
void CValueArray::Add(const CValue& value) {
    if (!m_values) {
        m_values = new Values;
    }
    m_values->entries.push_back(value);
}
const CValue& CValueArray::operator[](int index) const {
    static const CValue empty;
    if (index < 0 || index >= GetCount()) {
        return empty;
    }
    return m_values->entries[static_cast<std::size_t>(index)];
}

} // namespace XSI
