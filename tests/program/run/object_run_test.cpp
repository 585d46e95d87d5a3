// Runs of the command on objects through the loaded plug-in, as the program
// makes them, and Ctrl-C during a run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "interrupt.h"
#include "live_display.h"
#include "object_run.h"
#include "program_observer.h"
#include "standin.h"
#include "standin_test_controls.h"
#include "test_meshes.h"

namespace {

using tessarin_host::RunCommandOn;
using tessarin_host::RunRecord;

using testing_meshes::CoincidentSegments;
using testing_meshes::SplitSeam;

class ObjectRunTest : public testing::Test {
protected:
    void SetUp() override {
        standin::Reset();
        // A fatal failure in SetUp keeps the test's body from running, so no test goes on without
        // the command it calls.
        ASSERT_EQ(standin::LoadPlugin(TESSARIN_PLUGIN_PATH), L"TessarinPlugin");
    }
    void TearDown() override { standin::Reset(); }
};

TEST_F(ObjectRunTest, ARunRecordsWhatTheHostShowedForThatObjectAlone) {
    XSI::CRef clean = standin::AddPolygonMesh(L"clean", SplitSeam(0.5));
    XSI::CRef seam = standin::AddPolygonMesh(L"seam", SplitSeam(0));
    // The record of this run is dropped. The run is there to come before the seam's: if logs were
    // gathered across runs, the log checked below would hold more than two lines.
    RunCommandOn(clean, std::nullopt);

    RunRecord run = RunCommandOn(seam, std::nullopt);
    ASSERT_EQ(run.log.size(), 2u);
    EXPECT_EQ(run.log[0].severity, 16);
    EXPECT_EQ(run.log[0].text, L"Tessarin_Execute called");
    EXPECT_EQ(run.log[1].text, L"Tessarin :: BuildEdgeList : seam");
    ASSERT_TRUE(run.messageBox);
    EXPECT_EQ(run.messageBox->caption, L"Tessarin");
    // Edges 1 and 7 lie on each other and count as one duplicate, while the selection names both
    // of them.
    EXPECT_EQ(run.messageBox->text, L"Checking object : seam\n\nFound : 1 duplicate edge[s].");
    EXPECT_EQ(run.scripts,
              std::vector<std::wstring>{L"SelectGeometryComponents \"seam.edge[1,7]\""});
    EXPECT_EQ(run.selectedEdges, (std::vector<int>{1, 7}));
    EXPECT_EQ(run.activeTool, L"EdgeSelTool");
    EXPECT_EQ(run.returnValue.GetType(), XSI::CValue::siBool);
    EXPECT_GE(run.seconds, 0);
    EXPECT_TRUE(run.FoundDuplicates());
    EXPECT_FALSE(run.LoggedError());

    // The next run selects nothing, and shows none of this run's records.
    RunRecord next = RunCommandOn(clean, std::nullopt);
    EXPECT_TRUE(next.scripts.empty());
    EXPECT_TRUE(next.selectedEdges.empty());
    EXPECT_FALSE(next.FoundDuplicates());
    EXPECT_EQ(next.messageBox->text, L"Checking object : clean\n\nNo duplicate edges found.");
}

TEST_F(ObjectRunTest, TheThresholdReachesTheCommandAsText) {
    XSI::CRef nearly = standin::AddPolygonMesh(L"nearly", SplitSeam(0.01));
    // With no threshold passed the command uses its own, and a seam split by 0.01 is not below it.
    // The text "0.05" is above the split, so the same mesh then has duplicates.
    EXPECT_FALSE(RunCommandOn(nearly, std::nullopt).FoundDuplicates());
    EXPECT_TRUE(RunCommandOn(nearly, L"0.05").FoundDuplicates());
    EXPECT_FALSE(RunCommandOn(nearly, L"0.01").FoundDuplicates()); // strictly less

    RunRecord refused = RunCommandOn(nearly, L"one");
    EXPECT_TRUE(refused.LoggedError());
    // Text that is not a number ends the command with an error as the last log line and no message
    // box, so messageBox must be tested before it is read.
    EXPECT_EQ(refused.log.back().text, L"Tessarin :: Threshold is not a number: \"one\"");
    EXPECT_FALSE(refused.messageBox);
}

TEST_F(ObjectRunTest, ACancelledScanStillReportsWhatItFoundAndTheNextRunIsWhole) {
    XSI::CRef many = standin::AddPolygonMesh(L"many", CoincidentSegments(10));
    // Cancel is pressed once the first outer record has been compared with
    // all ten: its nine matches stand.
    standin::PressCancelAfterPolls(1);
    // The count is half the matches, rounded down, because a whole scan meets each pair from both
    // of its edges: ten records with nine matches each give 90 / 2 = 45. Stopped after one record
    // there are nine matches, and 9 / 2 gives 4.
    RunRecord cancelled = RunCommandOn(many, std::nullopt);
    EXPECT_EQ(cancelled.messageBox->text,
              L"Checking object : many\n\nFound : 4 duplicate edge[s].");
    // Edge 0 is the one outer record that was scanned. The nine edges it matched had no turn of
    // their own, so they are not selected.
    EXPECT_EQ(cancelled.selectedEdges, std::vector<int>{0});
    EXPECT_TRUE(cancelled.cancelled);

    RunRecord whole = RunCommandOn(many, std::nullopt);
    EXPECT_EQ(whole.messageBox->text, L"Checking object : many\n\nFound : 45 duplicate edge[s].");
    EXPECT_EQ(whole.selectedEdges.size(), 10u);
    EXPECT_FALSE(whole.cancelled);
}

// Presses the bar's cancel button when the run shows its message box: after
// the scan, while the bar is still up.
class CancelAtTheMessageBox : public standin::HostObserver {
public:
    // By now the scan no longer asks whether it was cancelled, so this press stops nothing and the
    // run must not count as cancelled.
    void MessageBoxShown(const standin::MessageBoxRecord&) override { standin::PressCancel(); }
};

TEST_F(ObjectRunTest, ARunIsCancelledOnlyWhenItsScanWasToldSo) {
    XSI::CRef many = standin::AddPolygonMesh(L"many", CoincidentSegments(10));
    CancelAtTheMessageBox lateUser;
    struct CancelCase {
        const char* name;
        std::function<void()> press;
        standin::HostObserver* observer;
        // Whether the scan was told to stop, which is not the same as whether the button was
        // pressed: the third case has a press and expects false.
        bool cancelled;
        const wchar_t* found;
    };
    // Each scanned record brings nine matches, and half of them are shown, rounded down: 3 * 9 / 2
    // = 13 after three records, 10 * 9 / 2 = 45 for a whole scan. A scan cancelled before its
    // first record still ends in a message box.
    const CancelCase cases[] = {
        {"pressed before the first record", [] { standin::PressCancelAfterPolls(0); }, nullptr,
         true, L"No duplicate edges found."},
        {"pressed after three records", [] { standin::PressCancelAfterPolls(3); }, nullptr, true,
         L"Found : 13 duplicate edge[s]."},
        {"pressed once the scan was done", [] {}, &lateUser, false,
         L"Found : 45 duplicate edge[s]."},
        {"not pressed", [] {}, nullptr, false, L"Found : 45 duplicate edge[s]."},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        standin::SetObserver(c.observer);
        c.press();
        RunRecord run = RunCommandOn(many, std::nullopt);
        // The observer is taken away before the assertions: ASSERT_TRUE can leave the test at
        // once, and lateUser is a local that must not stay registered after that.
        standin::SetObserver(nullptr);
        EXPECT_EQ(run.cancelled, c.cancelled);
        ASSERT_TRUE(run.messageBox);
        EXPECT_EQ(run.messageBox->text, L"Checking object : many\n\n" + std::wstring(c.found));
    }

    // A run that shows no bar after a cancelled one was not cancelled.
    standin::PressCancelAfterPolls(0);
    // This run is cancelled on purpose, so that a flag left over from it would show up in the
    // refused run that follows.
    EXPECT_TRUE(RunCommandOn(many, std::nullopt).cancelled);
    RunRecord refused = RunCommandOn(many, L"one");
    EXPECT_TRUE(refused.LoggedError());
    EXPECT_FALSE(refused.cancelled);
}

// The program's observer, with the user pressing Ctrl-C when the scan first
// shows its status.
class CtrlCDuringTheScan : public tessarin_host::ProgramObserver {
public:
    using ProgramObserver::ProgramObserver;
    // How many times SIGINT is raised, back to back within one callback, so the scan gets no
    // chance to react between two presses.
    int presses = 1;
    void ProgressBarChanged(standin::ProgressBarProperty changed) override {
        ProgramObserver::ProgressBarChanged(changed);
        // The bar must be visible, since a Ctrl-C with no bar shown is expected to end the program
        // instead of cancelling.
        if (changed == standin::ProgressBarProperty::StatusText && standin::ProgressBar().visible &&
            !m_pressed) {
            // Set before the signal is raised and not cleared again, so one observer presses
            // during one run. A test that needs a press in a later run has to register a second
            // observer.
            m_pressed = true;
            for (int k = 0; k < presses; ++k) {
                std::raise(SIGINT);
            }
        }
    }

private:
    bool m_pressed = false;
};

#ifdef _WIN32
// Windows ends a program on Ctrl-C with this exit code.
const auto kEndedByCtrlC = testing::ExitedWithCode(static_cast<int>(0xC000013A));
#else
// The program must die of the signal itself; an exit with a code of its own does not match.
const auto kEndedByCtrlC = testing::KilledBySignal(SIGINT);
#endif

class CtrlCTest : public ObjectRunTest {
protected:
    // Declared before the observer, which is built from it: members are initialised in the order
    // they are declared.
    tessarin_host::LiveDisplay display{tessarin_host::DisplayChoices{false, false}, stderr};
    CtrlCDuringTheScan observer{display};
};

// Each of these runs in a child process of its own, since a Ctrl-C counts
// for the rest of the program's life.
TEST_F(CtrlCTest, CtrlCCancelsTheScanAndTheProgramGoesOn) {
    // What the child process finds cannot be handed back in variables, so it prints both records
    // to stderr and the pattern checks them. The same observer serves both runs, and as it has
    // already pressed, the second run is whole. The child must call exit itself, because a
    // statement that simply returns fails the test.
    EXPECT_EXIT(
        {
            tessarin_host::InstallInterruptHandler();
            standin::SetObserver(&observer);
            XSI::CRef many = standin::AddPolygonMesh(L"many", CoincidentSegments(10));
            RunRecord cancelled = RunCommandOn(many, std::nullopt);
            RunRecord next = RunCommandOn(many, std::nullopt);
            std::fprintf(stderr, "[%ls] %s [%ls] %s bar %s\n", cancelled.messageBox->text.c_str(),
                         cancelled.cancelled ? "cancelled" : "whole", next.messageBox->text.c_str(),
                         next.cancelled ? "cancelled" : "whole",
                         standin::ProgressBar().visible ? "shown" : "hidden");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "\\[Checking object : many\n\nFound : 4 duplicate edge\\[s\\]\\.\\] cancelled "
        "\\[Checking object : many\n\nFound : 45 duplicate edge\\[s\\]\\.\\] whole bar hidden");
}

// The first signal asks the scan to stop and the second arrives before it can. There is no exit at
// the end of the block: if the program outlived both signals, the block would return and the test
// would fail. The empty pattern accepts whatever is on stderr.
TEST_F(CtrlCTest, ASecondCtrlCInTheSameRunEndsTheProgram) {
    EXPECT_EXIT(
        {
            tessarin_host::InstallInterruptHandler();
            observer.presses = 2;
            standin::SetObserver(&observer);
            RunCommandOn(standin::AddPolygonMesh(L"many", CoincidentSegments(10)), std::nullopt);
        },
        kEndedByCtrlC, "");
}

// Each observer presses once, so each run gets a single Ctrl-C. The first cancels its run, and the
// second ends the program although it is the first in its own run.
TEST_F(CtrlCTest, ASecondCtrlCInALaterRunEndsTheProgram) {
    EXPECT_EXIT(
        {
            tessarin_host::InstallInterruptHandler();
            XSI::CRef many = standin::AddPolygonMesh(L"many", CoincidentSegments(10));
            CtrlCDuringTheScan first(display);
            standin::SetObserver(&first);
            RunCommandOn(many, std::nullopt);
            CtrlCDuringTheScan second(display);
            standin::SetObserver(&second);
            RunCommandOn(many, std::nullopt);
        },
        kEndedByCtrlC, "");
}

// No run is needed here: the handler is told directly that no bar is shown, and then a single
// Ctrl-C is enough.
TEST_F(CtrlCTest, CtrlCWhileNoBarIsShownEndsTheProgram) {
    EXPECT_EXIT(
        {
            tessarin_host::InstallInterruptHandler();
            tessarin_host::SetProgressBarShown(false);
            std::raise(SIGINT);
        },
        kEndedByCtrlC, "");
}

} // namespace
