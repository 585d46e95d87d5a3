// References to host objects, and arrays of them.
#pragma once

#include "xsi_decl.h"
#include "xsi_string.h"

namespace XSI {

struct StandInRef;

// A reference to a host object; a plain value, cheap to copy. A reference to
// an object that no longer exists is no longer valid.
class XSISDK_API CRef {
public:
    CRef() = default;
    bool IsValid() const;
    // What the reference designates, in words, for messages.
    CString GetAsText() const;

private:
    friend struct StandInRef;
    int m_kind = 0;
    unsigned m_object = 0;
    unsigned m_serial = 0;
    int m_item = 0;
};

// The components of one host object, by position. Holds no list of its own:
// a reference is made when it is asked for.
class XSISDK_API CRefArray {
public:
    CRefArray() = default;
    int GetCount() const { return m_count; }
    // Out of range: an invalid reference.
    CRef operator[](int index) const;

private:
    friend struct StandInRef;
    CRef m_owner;
    int m_count = 0;
};

} // namespace XSI
