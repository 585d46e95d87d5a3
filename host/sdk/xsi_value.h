// The host's variant value and array of values.
#pragma once

#include <cstdint>

#include "xsi_decl.h"
#include "xsi_string.h"

namespace XSI {

class CValueArray;

class XSISDK_API CValue {
public:
    enum DataType {
        siEmpty = 0,
        siBool,
        siInt4,
        siInt8,
        siDouble,
        siString,
        siArray,
    };

    CValue();
    CValue(bool value);
    CValue(int value);
    CValue(std::int64_t value);
    CValue(double value);
    CValue(const wchar_t* text);
    CValue(const CString& text);
    CValue(const CValueArray& values);
    CValue(const CValue& other);
    CValue(CValue&& other) noexcept;
    CValue& operator=(const CValue& other);
    CValue& operator=(CValue&& other) noexcept;
    ~CValue();

    DataType GetType() const;

    // Converts the value in place. A text converts to a number only when it
    // is one in full (C notation, blanks around it allowed, independent of
    // the process locale); when a value cannot be converted the call fails
    // and the value stays as it was.
    CStatus ChangeType(DataType type);

    // The value as a number: numbers and booleans as they are, a text that
    // is a number as that number, anything else 0.
    operator double() const;
    // The array a value holds; empty for any other kind of value.
    operator CValueArray() const;

    struct Held; // opaque: a text or an array of values, held by the host

private:
    friend class CString;
    void CopyFrom(const CValue& other);

    DataType m_type;
    // Numbers and booleans are held in the value itself, so that the value
    // of a number made to turn it into text takes no heap.
    union Payload {
        bool boolean;
        int int4;
        std::int64_t int8;
        double real;
        Held* held; // siString, siArray
    } m_payload;
};

class XSISDK_API CValueArray {
public:
    CValueArray();
    CValueArray(const CValueArray& other);
    CValueArray(CValueArray&& other) noexcept;
    CValueArray& operator=(const CValueArray& other);
    CValueArray& operator=(CValueArray&& other) noexcept;
    ~CValueArray();

    int GetCount() const;
    void Add(const CValue& value);
    // Out of range: an empty value.
    const CValue& operator[](int index) const;

    struct Values; // opaque: held by the host

private:
    Values* m_values;
};

} // namespace XSI
