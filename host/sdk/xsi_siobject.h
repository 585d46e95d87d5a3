// Named host objects and the objects of the scene.
#pragma once

#include "xsi_decl.h"
#include "xsi_ref.h"
#include "xsi_string.h"

namespace XSI {

class Primitive;

class XSISDK_API SIObject {
public:
    SIObject() = default;
    SIObject(const CRef& ref);

    // The type name: "polymsh" for a polygon mesh object.
    CString GetType() const;
    // The object's own name.
    CString GetName() const;
    // The name that scripts address the object by.
    CString GetFullName() const;
    CStatus PutName(const CString& name);
    const CRef& GetRef() const { return m_ref; }
    bool IsValid() const { return m_ref.IsValid(); }

protected:
    CRef m_ref;
};

class XSISDK_API X3DObject : public SIObject {
public:
    X3DObject() = default;
    X3DObject(const CRef& ref);
    // Refers to the object; refers to none when the reference is not a scene
    // object.
    X3DObject& operator=(const CRef& ref);

    Primitive GetActivePrimitive() const;
};

} // namespace XSI
