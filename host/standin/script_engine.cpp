// The host's VBScript engine, for the one statement that selects components:
//
//     SelectGeometryComponents "<full name>.edge[<i>,<j>,...]"
//
// A doubled quote inside the string literal stands for one quote character,
// as in VBScript. Anything else is a script error, which leaves the
// selection as it was.
#include <algorithm>
#include <climits>
#include <cwctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

bool SameWordIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) ==
                      std::towlower(static_cast<wint_t>(y));
           });
}

// The string literal that starts at `at` (a quote), as it stands between
// its quotes, doubled quotes still doubled; `at` moves past it. Empty error
// when it ends properly.
std::wstring_view ReadLiteral(std::wstring_view code, std::size_t& at, std::wstring& error) {
    const std::size_t from = ++at;
    for (; at < code.size(); ++at) {
        wchar_t c = code[at];
        if (c == L'"') {
            if (at + 1 < code.size() && code[at + 1] == L'"') {
                ++at;
                continue;
            }
            return code.substr(from, at++ - from);
        }
        if (c == L'\n' || c == L'\r') {
            break;
        }
    }
    error = L"unterminated string literal";
    return {};
}

// The text a literal stands for: each doubled quote one quote.
std::wstring Undoubled(std::wstring_view literal) {
    std::wstring text;
    text.reserve(literal.size());
    for (std::size_t at = 0; at < literal.size(); ++at) {
        text += literal[at];
        at += literal[at] == L'"';
    }
    return text;
}

// The edge list at the end of a literal, read from its end back while only
// digits and commas stand: where the walk stopped, and the indices, last
// first. Not whole when a number is empty or larger than any edge index
// can be (or has more than ten digits); the reading from the front then
// says what is wrong.
struct TrailingList {
    std::size_t from = 0;
    std::vector<int> lastFirst;
    int largest = -1;
    bool whole = true;
};

TrailingList ReadTrailingList(std::wstring_view digitsAndCommas) {
    TrailingList trailing;
    std::size_t at = digitsAndCommas.size();
    long long number = 0;
    long long place = 1;
    std::size_t digits = 0;
    auto finishNumber = [&] {
        if (digits == 0 || digits > 10 || number > INT_MAX) {
            trailing.whole = false;
        } else {
            trailing.lastFirst.push_back(static_cast<int>(number));
            trailing.largest = std::max(trailing.largest, static_cast<int>(number));
        }
        number = 0;
        place = 1;
        digits = 0;
    };
    for (; at > 0; --at) {
        wchar_t c = digitsAndCommas[at - 1];
        if (IsDigit(c)) {
            if (++digits <= 10) {
                number += (c - L'0') * place;
                place *= 10;
            }
        } else if (c == L',') {
            finishNumber();
        } else {
            break;
        }
    }
    finishNumber();
    trailing.from = at;
    return trailing;
}

// The indices of `list` from `at` to its "]", each checked against the
// object's edges; false, with the error, at the first that is wrong.
bool ReadListFromTheFront(std::wstring_view list, std::size_t at, const std::wstring& fullName,
                          long long edgeCount, Parsed& parsed) {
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
            // Counted in the text the literal stands for, where a doubled
            // quote is one character.
            std::wstring_view before = list.substr(0, digitsFrom);
            std::size_t position =
                digitsFrom + 1 -
                static_cast<std::size_t>(std::count(before.begin(), before.end(), L'"')) / 2;
            parsed.error = L"bad edge index at position " + std::to_wstring(position) + L" of \"" +
                           Undoubled(list) + L"\"";
            parsed.edges.clear();
            return false;
        }
        if (index >= edgeCount) {
            parsed.error = L"edge " + std::wstring(list.substr(digitsFrom, at - digitsFrom)) +
                           L" of \"" + fullName + L"\" does not exist (it has " +
                           std::to_wstring(edgeCount) + L" edges)";
            parsed.edges.clear();
            return false;
        }
        parsed.edges.push_back(static_cast<int>(index));
        if (at == end) {
            return true;
        }
        ++at;
    }
}

// "<full name>.edge[<i>,<j>,...]", as the literal stands, into an object and
// its edges. Only the name can hold a quote. A list as a run writes it is
// read in one pass from its end, which finds the last marker on the way
// (searching back for it compared at every place); any other is read again
// from the front, which names what is wrong.
void ReadComponents(std::wstring_view list, Parsed& parsed) {
    const std::wstring_view marker = L".edge[";
    if (list.empty() || list.back() != L']') {
        parsed.error = L"not an edge list: \"" + Undoubled(list) + L"\"";
        return;
    }
    TrailingList trailing = ReadTrailingList(list.substr(0, list.size() - 1));
    std::size_t open = std::wstring_view::npos;
    if (trailing.from >= marker.size() &&
        list.substr(trailing.from - marker.size(), marker.size()) == marker) {
        open = trailing.from - marker.size();
    } else {
        open = list.rfind(marker);
        trailing.whole = false;
    }
    if (open == std::wstring_view::npos) {
        parsed.error = L"not an edge list: \"" + Undoubled(list) + L"\"";
        return;
    }
    std::wstring fullName = Undoubled(list.substr(0, open));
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
    if (trailing.whole && trailing.largest < edgeCount) {
        std::reverse(trailing.lastFirst.begin(), trailing.lastFirst.end());
        parsed.edges = std::move(trailing.lastFirst);
    } else if (!ReadListFromTheFront(list, open + marker.size(), fullName, edgeCount, parsed)) {
        return;
    }
    parsed.object = XSI::StandInRef::Make(RefKind::Object, found->second, object.serial);
}

Parsed ParseSelection(std::wstring_view code) {
    Parsed parsed;
    std::size_t at = 0;
    while (at < code.size() && IsBlank(code[at])) {
        ++at;
    }
    std::size_t wordFrom = at;
    while (at < code.size() && (std::iswalnum(static_cast<wint_t>(code[at])) || code[at] == L'_')) {
        ++at;
    }
    std::wstring_view word = code.substr(wordFrom, at - wordFrom);
    if (!SameWordIgnoringCase(word, L"SelectGeometryComponents")) {
        parsed.error = L"unknown statement \"" + std::wstring(code) + L"\"";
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
    std::wstring_view list = ReadLiteral(code, at, parsed.error);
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
    // The host keeps what it received; the script is read from that copy.
    host.scripts.emplace_back(code.GetWideString(), code.Length());
    standin::Parsed parsed;
    if (language != L"VBScript") {
        parsed.error = L"no script engine for the language \"" +
                       std::wstring(language.GetWideString()) + L"\"";
    } else {
        parsed = standin::ParseSelection(host.scripts.back());
    }
    if (!parsed.error.empty()) {
        std::wstring message = L"Script error, line 1: " + parsed.error;
        standin::AddLogLine(siErrorMsg, message);
        return CScriptErrorDescriptor(CStatus::Fail, message.c_str());
    }
    // A run lists its edges in ascending order already.
    if (!std::is_sorted(parsed.edges.begin(), parsed.edges.end())) {
        std::sort(parsed.edges.begin(), parsed.edges.end());
    }
    parsed.edges.erase(std::unique(parsed.edges.begin(), parsed.edges.end()), parsed.edges.end());
    host.selectedObjects.clear();
    host.edgeSelectionObject = parsed.object;
    host.selectedEdges = std::move(parsed.edges);
    return CScriptErrorDescriptor();
}

} // namespace XSI
