// The host's wide-character text.
#pragma once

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

    // Never null; valid until the text next changes.
    const wchar_t* GetWideString() const;
    unsigned Length() const;
    bool IsEmpty() const;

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

    struct Text; // opaque: held by the host

private:
    Text* m_text;
};

XSISDK_API CString operator+(const wchar_t* left, const CString& right);

} // namespace XSI
