#include "helpers.h"

#include "scan_outcome.h"

namespace XSI {
std::ostream& operator<<(std::ostream& out, const CRef& ref) {
    return out << ref.GetAsText();
}
std::ostream& operator<<(std::ostream& out, const CString& text) {
    for (const wchar_t* c = text.GetWideString(); *c; ++c) {
        out << (*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return out;
}
} // namespace XSI

void HostTest::SetUp() {
    standin::Reset();
    standin::RecordJournal(true);
}

void HostTest::TearDown() {
    standin::Reset();
}

void HostTest::StartRun(const XSI::CRef& object) {
    PrepareRun(object);
}

std::vector<std::wstring> HostTest::JournalOf(const std::wstring& prefix) {
    std::vector<std::wstring> entries;
    for (const std::wstring& entry : standin::Journal()) {
        if (entry.rfind(prefix, 0) == 0) {
            entries.push_back(entry);
        }
    }
    return entries;
}

void PluginTest::SetUp() {
    HostTest::SetUp();
    ASSERT_EQ(standin::LoadPlugin(TESSARIN_PLUGIN_PATH), L"TessarinPlugin");
}

void PluginTest::RunTessarin(const XSI::CValueArray& arguments) {
    XSI::CStatus status = XSI::CStatus::Fail;
    XSI::CValue returned = standin::RunCommand(L"Tessarin", arguments, &status);
    EXPECT_EQ(status, XSI::CStatus::OK);
    EXPECT_EQ(returned.GetType(), XSI::CValue::siBool);
    EXPECT_EQ(static_cast<double>(returned), 1.0);
}

void PluginTest::RunTessarin(const wchar_t* threshold) {
    XSI::CValueArray arguments;
    arguments.Add(XSI::CValue(threshold));
    RunTessarin(arguments);
}

void InProgramPluginTest::SetUp() {
    HostTest::SetUp();
    ASSERT_EQ(standin::LoadPlugin(""), L"TessarinPlugin");
}

std::vector<std::pair<int, std::wstring>> LogLines() {
    std::vector<std::pair<int, std::wstring>> lines;
    for (const standin::LogLine& line : standin::Log()) {
        lines.emplace_back(line.severity, line.text);
    }
    return lines;
}
