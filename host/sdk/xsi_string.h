// The host's wide-character text.
#pragma once

#include <cstddef>

#include "xsi_decl.h"

namespace XSI {

class CValue;

class XSISDK_API CString {
public:
    CString();
    CString(const wchar_t* text);
    // The text of a value: a number in plain decimal, a text as it is.
    CString(const CValue& value);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    ~CString();

    // Never null; valid until the text next changes, moves or goes.
    const wchar_t* GetWideString() const { return m_chars; }
    unsigned Length() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }

    CString operator+(const wchar_t* text) const;
    CString operator+(const CString& text) const;
    // Appends in place, amortised: building a long text piece by piece stays
    // linear in its length.
    CString& operator+=(const wchar_t* text);
    CString& operator+=(const CString& text);

    bool operator==(const wchar_t* text) const;
    bool operator==(const CString& text) const;
    bool operator!=(const wchar_t* text) const { return !(*this == text); }
    bool operator!=(const CString& text) const { return !(*this == text); }

private:
    void Append(const wchar_t* chars, std::size_t length);
    void TakeFrom(CString& other) noexcept;

    // A text of up to kInPlaceLength characters (any 32-bit number in
    // decimal, the short literals of a run) is held in the object itself, so
    // that making one takes no heap: made on the heap, the value and the
    // text of each index took the selection of a million edges 88 ms
    // instead of 79 here. A longer text is held in a block that the host
    // allocates and frees, never the plug-in.
    static constexpr unsigned kInPlaceLength = 11;
    wchar_t* m_chars;    // m_inPlace or the block, NUL-terminated
    unsigned m_length;   // characters before the NUL
    unsigned m_capacity; // of the block, the NUL not counted; 0 while in place
    wchar_t m_inPlace[kInPlaceLength + 1];
};

XSISDK_API CString operator+(const wchar_t* left, const CString& right);

} // namespace XSI
