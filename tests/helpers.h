// A fixture with a fresh host for every test, and what tests print.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "run_state.h"
#include "standin.h"
#include "standin_test_controls.h"
#include "test_meshes.h"
#include "xsi_ref.h"

namespace XSI {
// So that a failing expectation shows what a reference designates.
std::ostream& operator<<(std::ostream& out, const CRef& ref);
std::ostream& operator<<(std::ostream& out, const CString& text);
} // namespace XSI

// A fresh host for every test, and the steps a run takes before its scan.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // As the run driver prepares a run: match count 0, the bar prepared as
    // a run prepares it; then the edge list built from the object.
    void StartRun(const XSI::CRef& object);

    // The journal entries that begin with `prefix`, in order.
    static std::vector<std::wstring> JournalOf(const std::wstring& prefix);
};

// Loads the plug-in as the host does (LoadPlugin) and checks that it loaded
// whole: one plug-in "TessarinPlugin", its command "Tessarin" with its
// argument and its return value, its menu with its item, and no error in
// the log. An empty path loads the plug-in's code linked into this program.
::testing::AssertionResult LoadTessarin(const std::string& path);

// A host that has loaded the plug-in library, as the real host does.
class PluginTest : public HostTest {
protected:
    void SetUp() override;

    // Runs the command with the given arguments; expects it to return true
    // and status OK, as it must on every path.
    void RunTessarin(const XSI::CValueArray& arguments = XSI::CValueArray());
    void RunTessarin(const wchar_t* threshold);
};

// A host that has loaded the plug-in's code linked into this test program,
// so that tests can also look at the run state.
class InProgramPluginTest : public PluginTest {
protected:
    void SetUp() override;
};

// The log as (severity, text) pairs.
std::vector<std::pair<int, std::wstring>> LogLines();
