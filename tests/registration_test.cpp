// Loading and unloading the plug-in library, and what it registers.
#include <algorithm>
#include <set>

#include "helpers.h"

namespace {

class RegistrationTest : public HostTest {};

// The expected journal text of each call, in order. A test below picks entries by position, with
// index 4 being the version, so a new or moved entry changes which calls that test expects to be
// left out.
const std::vector<std::wstring> kRegistrarCalls = {
    L"PluginRegistrar.PutAuthor Ostmere",
    L"PluginRegistrar.PutName TessarinPlugin",
    L"PluginRegistrar.PutEmail ",
    L"PluginRegistrar.PutURL ",
    L"PluginRegistrar.PutVersion 1 0",
    L"PluginRegistrar.RegisterCommand Tessarin Tessarin",
    L"PluginRegistrar.RegisterMenu 17 Tessarin_Menu false false",
};

TEST_F(RegistrationTest, LoadingMakesTheSevenRegistrarCallsInOrder) {
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    EXPECT_EQ(JournalOf(L"PluginRegistrar."), kRegistrarCalls);
    EXPECT_EQ(JournalOf(L"XSILoadPlugin"),
              (std::vector<std::wstring>{L"XSILoadPlugin returned 0"}));
    EXPECT_TRUE(standin::Log().empty());
}

TEST_F(RegistrationTest, LoadingReturnsOkWhenEveryRegistrarCallFails) {
    // This has to be set before the load, because the registrar calls are made while the library
    // is loading.
    standin::FailRegistrarCalls(true);
    EXPECT_EQ(standin::LoadPlugin(TESSARIN_PLUGIN_PATH), L"");
    EXPECT_EQ(JournalOf(L"PluginRegistrar."), kRegistrarCalls);
    EXPECT_EQ(JournalOf(L"XSILoadPlugin"),
              (std::vector<std::wstring>{L"XSILoadPlugin returned 0"}));
    // The plug-in is still listed although each call failed, but it has no command, since
    // RegisterCommand failed with the rest.
    ASSERT_EQ(standin::Plugins().size(), 1u);
    EXPECT_TRUE(standin::Plugins()[0].commands.empty());
}

TEST_F(RegistrationTest, EachRegistrarCallIsMadeWhenAnEarlierOneThrows) {
    // Memory runs out at one allocation after another: the call that it
    // hits is left out, and every other call is still made, in order.
    std::set<std::wstring> leftOut;
    // Twelve rounds must be enough to hit each text-taking call at least once. If loading came to
    // allocate more often, the set compared at the end would come out short and the bound would
    // have to grow.
    for (long long failAfter = 0; failAfter < 12; ++failAfter) {
        SCOPED_TRACE(failAfter);
        standin::Reset();
        standin::RecordJournal(true);
        standin::FailAllocationAfter(failAfter);
        standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
        // The failure is switched off before the test builds its own strings and vectors, so that
        // a count not yet used up cannot run out in the test instead of in the plug-in.
        standin::FailAllocationAfter(-1);
        const std::vector<std::wstring> made = JournalOf(L"PluginRegistrar.");
        std::vector<std::wstring> missing;
        std::vector<std::wstring> others;
        for (const std::wstring& call : kRegistrarCalls) {
            bool wasMade = std::find(made.begin(), made.end(), call) != made.end();
            (wasMade ? others : missing).push_back(call);
        }
        // Zero is allowed too, as the failing allocation may fall outside the registrar calls.
        EXPECT_LE(missing.size(), 1u);
        // The calls in others keep the order of the expected list, so this one comparison also
        // catches a call made twice, out of order or not expected at all.
        EXPECT_EQ(made, others);
        EXPECT_EQ(JournalOf(L"XSILoadPlugin"),
                  (std::vector<std::wstring>{L"XSILoadPlugin returned 0"}));
        leftOut.insert(missing.begin(), missing.end());
    }
    // Every call that takes a text from the plug-in was hit once; setting
    // the version takes none.
    EXPECT_EQ(leftOut,
              (std::set<std::wstring>{kRegistrarCalls[0], kRegistrarCalls[1], kRegistrarCalls[2],
                                      kRegistrarCalls[3], kRegistrarCalls[5], kRegistrarCalls[6]}));
}

TEST_F(RegistrationTest, EachDefinitionStepIsMadeWhenAnEarlierOneThrows) {
    // Memory runs out at one allocation after another while the plug-in
    // loads: whenever the command was registered, its return value is
    // defined, also where defining its description or its argument threw.
    bool argumentLost = false;
    for (long long failAfter = 0; failAfter < 20; ++failAfter) {
        SCOPED_TRACE(failAfter);
        standin::Reset();
        standin::FailAllocationAfter(failAfter);
        standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
        standin::FailAllocationAfter(-1);
        const std::vector<standin::PluginView> plugins = standin::Plugins();
        ASSERT_EQ(plugins.size(), 1u);
        // Here the failure cost the registration of the command itself, so there is no definition
        // to check in this round.
        if (plugins[0].commands.empty()) {
            continue;
        }
        const standin::CommandView& command = plugins[0].commands[0];
        EXPECT_TRUE(command.returnsValue);
        EXPECT_LE(command.arguments.size(), 1u);
        // Remembers over all rounds whether the argument was ever lost. Without it the loop could
        // pass with no failure having reached that step.
        argumentLost = argumentLost || command.arguments.empty();
    }
    EXPECT_TRUE(argumentLost) << "no failure hit the argument's definition";
}

TEST_F(RegistrationTest, TheHostKnowsThePluginItsCommandAndItsMenu) {
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    ASSERT_EQ(standin::Plugins().size(), 1u);
    // A copy, so the references to its command and menu taken below stay valid for the rest of the
    // test.
    const standin::PluginView plugin = standin::Plugins()[0];
    EXPECT_EQ(plugin.name, L"TessarinPlugin");
    EXPECT_EQ(plugin.author, L"Ostmere");
    EXPECT_EQ(plugin.email, L"");
    EXPECT_EQ(plugin.url, L"");
    EXPECT_EQ(plugin.versionMajor, 1);
    EXPECT_EQ(plugin.versionMinor, 0);

    ASSERT_EQ(plugin.commands.size(), 1u);
    const standin::CommandView& command = plugin.commands[0];
    EXPECT_EQ(command.name, L"Tessarin");
    EXPECT_EQ(command.scriptName, L"Tessarin");
    EXPECT_EQ(command.description, L"");
    EXPECT_TRUE(command.returnsValue);
    ASSERT_EQ(command.arguments.size(), 1u);
    EXPECT_EQ(command.arguments[0].name, L"Threshold");
    // The default is a text, not a number.
    EXPECT_EQ(command.arguments[0].defaultValue.GetType(), XSI::CValue::siString);
    EXPECT_EQ(XSI::CString(command.arguments[0].defaultValue), L"0.001");

    ASSERT_EQ(plugin.menus.size(), 1u);
    const standin::MenuView& menu = plugin.menus[0];
    EXPECT_EQ(menu.name, L"Tessarin_Menu");
    EXPECT_EQ(menu.anchor, 17);
    EXPECT_FALSE(menu.displayName);
    EXPECT_FALSE(menu.dynamic);
    ASSERT_EQ(menu.items.size(), 1u);
    EXPECT_EQ(menu.items[0].label, L"Tessarin");
    EXPECT_EQ(menu.items[0].command, L"Tessarin");
}

TEST_F(RegistrationTest, UnloadingLogsOneLine) {
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    standin::UnloadPlugin(L"TessarinPlugin");
    // The whole log is compared, so this also shows that the load before it logged nothing.
    EXPECT_EQ(LogLines(), (std::vector<std::pair<int, std::wstring>>{
                              {XSI::siVerboseMsg, L"TessarinPlugin has been unloaded."}}));
    EXPECT_TRUE(standin::Plugins().empty());
    // The host must have dropped the command along with the plug-in, so running it by name now
    // ends in an unknown command.
    standin::RunCommand(L"Tessarin", XSI::CValueArray());
    EXPECT_EQ(standin::Log().back().text, L"Unknown command: Tessarin");
}

TEST_F(RegistrationTest, TheRunStateTakesTheToolkitThenTheBarAndGivesThemBackInReverse) {
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    // The first three entries show that both resources are taken before the first registrar call.
    std::vector<std::wstring> atLoad(standin::Journal().begin(), standin::Journal().begin() + 3);
    EXPECT_EQ(atLoad, (std::vector<std::wstring>{L"UIToolkit acquired", L"ProgressBar acquired",
                                                 L"PluginRegistrar.PutAuthor Ostmere"}));
    // Recording is off during the reset, so nothing the reset does to the plug-in that is still
    // loaded gets into the journal of the second half.
    standin::RecordJournal(false);
    standin::Reset();
    standin::RecordJournal(true);
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    standin::UnloadPlugin(L"TessarinPlugin");
    // The last three entries show that the release comes after XSIUnloadPlugin has returned, so
    // both resources are still held while that function runs.
    std::vector<std::wstring> atRelease(standin::Journal().end() - 3, standin::Journal().end());
    EXPECT_EQ(atRelease,
              (std::vector<std::wstring>{L"XSIUnloadPlugin returned 0", L"ProgressBar released",
                                         L"UIToolkit released"}));
}

TEST_F(RegistrationTest, AReloadedPluginStartsAfresh) {
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    // The seam has a duplicate pair, so the first run leaves results behind that the reload has to
    // discard.
    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    standin::RunCommand(L"Tessarin", XSI::CValueArray());
    standin::UnloadPlugin(L"TessarinPlugin");
    standin::LoadPlugin(TESSARIN_PLUGIN_PATH);
    standin::SelectObjects({standin::AddPolygonMesh(L"quad", testing_meshes::Quad())});
    standin::RunCommand(L"Tessarin", XSI::CValueArray());
    // One box for each run; the one at index 1 belongs to the run after the reload.
    ASSERT_EQ(standin::MessageBoxes().size(), 2u);
    EXPECT_EQ(standin::MessageBoxes()[1].text,
              L"Checking object : quad\n\nNo duplicate edges found.");
}

TEST_F(RegistrationTest, ABadLibraryIsAClearError) {
    try {
        standin::LoadPlugin("/nonexistent/Tessarin.so");
        // Reached only when no exception was thrown, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& error) {
        // Only the part with the path is looked for, which leaves the rest of the message free to
        // differ.
        EXPECT_NE(std::string(error.what()).find("cannot load plug-in /nonexistent/Tessarin.so"),
                  std::string::npos);
    }
}

} // namespace
