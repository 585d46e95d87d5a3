// Basic declarations shared by every part of the host's SDK: the export
// macros, the log severities and the result code of an operation.
#pragma once

#if defined(_WIN32)
#if defined(SICPPSDK_BUILDING)
#define XSISDK_API __declspec(dllexport)
#else
#define XSISDK_API __declspec(dllimport)
#endif
#define XSIPLUGINCALLBACK extern "C" __declspec(dllexport)
#else
#define XSISDK_API __attribute__((visibility("default")))
#define XSIPLUGINCALLBACK extern "C" __attribute__((visibility("default")))
#endif

#if defined(__clang__)
// The host's plug-in protocol has C-linkage entry points that return a CStatus
// by value; both sides are C++, so the value crosses intact.
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

namespace XSI {

// Severity of a log line; the numbers are the host's own.
enum siSeverityType {
    siErrorMsg = 2,
    siWarningMsg = 4,
    siInfoMsg = 8,
    siVerboseMsg = 16,
};

// The result code of a host operation.
class CStatus {
public:
    enum Code {
        OK = 0,
        Fail = 1,
        InvalidArgument = 2,
        MemberNotFound = 3,
    };

    CStatus(Code code = OK) : m_code(code) {}
    Code GetCode() const { return m_code; }
    bool Succeeded() const { return m_code == OK; }
    bool operator==(Code code) const { return m_code == code; }
    bool operator!=(Code code) const { return m_code != code; }

private:
    Code m_code;
};

} // namespace XSI
