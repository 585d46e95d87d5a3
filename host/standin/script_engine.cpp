// The host's VBScript engine, for the one statement that selects components:
//
//     SelectGeometryComponents "<full name>.edge[<i>,<j>,...]"
//
// A doubled quote inside the string literal stands for one quote character,
// as in VBScript. Anything else is a script error, which leaves the
// selection as it was.
#include <algorithm>
#include <cwctype>

#include "host_state.h"
#include "xsi_application.h"

namespace standin {

namespace {

struct Parsed {
    std::wstring error;
    XSI::CRef object;
    std::vector<int> edges;
};

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// ASCII only: the Windows C library also counts superscript, Arabic-Indic
// and full-width digits as digits.
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

bool SameWordIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) ==
                      std::towlower(static_cast<wint_t>(y));
           });
}

// The string literal that starts at `at` (a quote), undoubled; `at` moves
// past it. Empty error when it ends properly.
std::wstring ReadLiteral(const std::wstring& code, std::size_t& at, std::wstring& error) {
    std::wstring text;
    for (++at; at < code.size(); ++at) {
        wchar_t c = code[at];
        if (c == L'"') {
            if (at + 1 < code.size() && code[at + 1] == L'"') {
                text += L'"';
                ++at;
                continue;
            }
            ++at;
            return text;
        }
        if (c == L'\n' || c == L'\r') {
            break;
        }
        text += c;
    }
    error = L"unterminated string literal";
    return text;
}

// "<full name>.edge[<i>,<j>,...]" into an object and its edges.
void ReadComponents(const std::wstring& list, Parsed& parsed) {
    const std::wstring marker = L".edge[";
    std::size_t open = list.rfind(marker);
    if (open == std::wstring::npos || list.empty() || list.back() != L']') {
        parsed.error = L"not an edge list: \"" + list + L"\"";
        return;
    }
    std::wstring fullName = list.substr(0, open);
    auto found = Host().objectByFullName.find(fullName);
    if (found == Host().objectByFullName.end()) {
        parsed.error = L"no object named \"" + fullName + L"\"";
        return;
    }
    SceneObject& object = Host().objects[found->second];
    if (!object.mesh) {
        parsed.error = L"\"" + fullName + L"\" has no edges";
        return;
    }
    const long long edgeCount = static_cast<long long>(object.mesh->edges.size());
    std::size_t at = open + marker.size();
    const std::size_t end = list.size() - 1;
    while (true) {
        std::size_t digitsFrom = at;
        long long index = 0;
        // Saturates past the edge count, so that any run of digits is read.
        while (at < end && IsDigit(list[at])) {
            index = std::min(index * 10 + (list[at] - L'0'), edgeCount + 1);
            ++at;
        }
        if (at == digitsFrom || (at < end && list[at] != L',')) {
            parsed.error = L"bad edge index at position " + std::to_wstring(digitsFrom + 1) +
                           L" of \"" + list + L"\"";
            return;
        }
        if (index >= edgeCount) {
            parsed.error = L"edge " + list.substr(digitsFrom, at - digitsFrom) + L" of \"" +
                           fullName + L"\" does not exist (it has " + std::to_wstring(edgeCount) +
                           L" edges)";
            return;
        }
        parsed.edges.push_back(static_cast<int>(index));
        if (at == end) {
            break;
        }
        ++at;
    }
    parsed.object = XSI::StandInRef::Make(RefKind::Object, found->second, object.serial);
}

Parsed ParseSelection(const std::wstring& code) {
    Parsed parsed;
    std::size_t at = 0;
    while (at < code.size() && IsBlank(code[at])) {
        ++at;
    }
    std::size_t wordFrom = at;
    while (at < code.size() && (std::iswalnum(static_cast<wint_t>(code[at])) || code[at] == L'_')) {
        ++at;
    }
    std::wstring word = code.substr(wordFrom, at - wordFrom);
    if (!SameWordIgnoringCase(word, L"SelectGeometryComponents")) {
        parsed.error = L"unknown statement \"" + code + L"\"";
        return parsed;
    }
    std::size_t blanksFrom = at;
    while (at < code.size() && IsBlank(code[at])) {
        ++at;
    }
    if (at == blanksFrom || at >= code.size() || code[at] != L'"') {
        parsed.error = L"SelectGeometryComponents expects one string argument";
        return parsed;
    }
    std::wstring list = ReadLiteral(code, at, parsed.error);
    if (!parsed.error.empty()) {
        return parsed;
    }
    while (at < code.size() && IsBlank(code[at])) {
        ++at;
    }
    if (at != code.size()) {
        parsed.error = L"expected the end of the statement at position " + std::to_wstring(at + 1);
        return parsed;
    }
    ReadComponents(list, parsed);
    return parsed;
}

} // namespace

const std::vector<std::wstring>& Scripts() {
    return Host().scripts;
}

} // namespace standin

namespace XSI {

CScriptErrorDescriptor Application::ExecuteScriptCode(const CString& code,
                                                      const CString& language) const {
    standin::HostState& host = standin::Host();
    standin::Trace(L"Application.ExecuteScriptCode " + std::wstring(language.GetWideString()));
    host.scripts.push_back(code.GetWideString());
    standin::Parsed parsed;
    if (language != L"VBScript") {
        parsed.error = L"no script engine for the language \"" +
                       std::wstring(language.GetWideString()) + L"\"";
    } else {
        parsed = standin::ParseSelection(code.GetWideString());
    }
    if (!parsed.error.empty()) {
        std::wstring message = L"Script error, line 1: " + parsed.error;
        standin::AddLogLine(siErrorMsg, message);
        return CScriptErrorDescriptor(CStatus::Fail, message.c_str());
    }
    std::sort(parsed.edges.begin(), parsed.edges.end());
    parsed.edges.erase(std::unique(parsed.edges.begin(), parsed.edges.end()), parsed.edges.end());
    host.selectedObjects.clear();
    host.edgeSelectionObject = parsed.object;
    host.selectedEdges = std::move(parsed.edges);
    return CScriptErrorDescriptor();
}

} // namespace XSI
