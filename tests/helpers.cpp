/*
 * Puts the host into a known state around each test, loads the plug-in, runs its command and reads
 * back what the host recorded. The host's state is shared by the whole process, so HostTest resets
 * it both before and after a test. The plug-in fixtures build on that reset and then load through
 * LoadTessarin, which must succeed before RunTessarin can call the command by name. The log and
 * the journal are read afterwards as plain values that tests can compare.
 */
#include "helpers.h"

#include "scan_outcome.h"

namespace XSI {
std::ostream& operator<<(std::ostream& out, const CRef& ref) {
    return out << ref.GetAsText();
}
// Narrows the text for test output: a character outside ASCII prints as '?', so two different
// names can look the same in a failure message.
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
        // rfind with position 0 tries only the start of the entry, so a prefix found further in
        // does not count.
        if (entry.rfind(prefix, 0) == 0) {
            entries.push_back(entry);
        }
    }
    return entries;
}

::testing::AssertionResult LoadTessarin(const std::string& path) {
    std::wstring name = standin::LoadPlugin(path);
    if (name != L"TessarinPlugin") {
        return ::testing::AssertionFailure() << "loaded as " << testing::PrintToString(name);
    }
    // A plug-in can load under the right name and still have logged an error on the way, so the
    // log is searched too.
    for (const standin::LogLine& line : standin::Log()) {
        if (line.severity == XSI::siErrorMsg) {
            return ::testing::AssertionFailure() << "logged " << testing::PrintToString(line.text);
        }
    }
    const std::vector<standin::PluginView> plugins = standin::Plugins();
    // The counts are tested before any element 0 is read; the argument count below comes before
    // arguments[0] for the same reason.
    if (plugins.size() != 1 || plugins[0].commands.size() != 1 || plugins[0].menus.size() != 1) {
        return ::testing::AssertionFailure() << "not one plug-in with one command and one menu";
    }
    const standin::CommandView& command = plugins[0].commands[0];
    if (command.name != L"Tessarin" || !command.returnsValue || command.arguments.size() != 1 ||
        command.arguments[0].name != L"Threshold" || plugins[0].menus[0].items.size() != 1) {
        return ::testing::AssertionFailure() << "the command or the menu is not fully defined";
    }
    return ::testing::AssertionSuccess();
}

void PluginTest::SetUp() {
    HostTest::SetUp();
    ASSERT_TRUE(LoadTessarin(TESSARIN_PLUGIN_PATH));
}

void PluginTest::RunTessarin(const XSI::CValueArray& arguments) {
    // Starts as Fail, so the check for OK passes only if RunCommand really sets the status.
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
    // Calls HostTest::SetUp rather than PluginTest::SetUp, which would load the library as well;
    // LoadTessarin accepts exactly one plug-in.
    HostTest::SetUp();
    ASSERT_TRUE(LoadTessarin(""));
}

std::vector<std::pair<int, std::wstring>> LogLines() {
    std::vector<std::pair<int, std::wstring>> lines;
    for (const standin::LogLine& line : standin::Log()) {
        lines.emplace_back(line.severity, line.text);
    }
    return lines;
}
