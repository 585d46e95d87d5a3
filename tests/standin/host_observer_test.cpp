// The host tells its observer what it shows as it shows it, and can start a
// new scene and forget its records between runs.
#include <algorithm>

#include "helpers.h"
#include "xsi_application.h"
#include "xsi_uitoolkit.h"

namespace {

using Property = standin::ProgressBarProperty;

// An unnamed severity comes out as its decimal number, so a surprising one shows up readably in a
// failed comparison instead of being lost.
std::wstring SeverityName(int severity) {
    switch (severity) {
    case XSI::siErrorMsg:
        return L"error";
    case XSI::siWarningMsg:
        return L"warning";
    case XSI::siInfoMsg:
        return L"info";
    case XSI::siVerboseMsg:
        return L"verbose";
    default:
        return std::to_wstring(severity);
    }
}

// Writes down every notification, with what the host showed at that moment.
class RecordingObserver : public standin::HostObserver {
public:
    // Kept in order of arrival. The tests compare whole runs of it, so an extra, missing or
    // swapped notification fails them.
    std::vector<std::wstring> events;

    void LogLineAdded(const standin::LogLine& line) override {
        events.push_back(L"log " + SeverityName(line.severity) + L" " + line.text);
    }
    // The notification names only the property that changed, so the value is read back from the
    // host here. The entry is right only if the host had stored the new value before it told the
    // observer.
    void ProgressBarChanged(Property changed) override {
        standin::ProgressBarView bar = standin::ProgressBar();
        switch (changed) {
        case Property::Visible:
            events.push_back(bar.visible ? L"bar shown" : L"bar hidden");
            break;
        case Property::StatusText:
            events.push_back(L"bar status " + bar.statusText);
            break;
        case Property::Value:
            events.push_back(L"bar value " + std::to_wstring(bar.value));
            break;
        case Property::Maximum:
            events.push_back(L"bar maximum " + std::to_wstring(bar.maximum));
            break;
        // Step and caption changes both end up here and are written alike, without their values. A
        // list of expected events can check when they come but not what they set.
        default:
            events.push_back(L"bar other");
            break;
        }
    }
    void MessageBoxShown(const standin::MessageBoxRecord& box) override {
        events.push_back(L"box " + box.caption + L": " + box.text);
    }
};

class HostObserverTest : public PluginTest {
protected:
    // A member of the fixture and not a local of a test body, because SetObserver gets its
    // address: it stays alive through TearDown, which runs before the fixture is destroyed.
    RecordingObserver observer;
};

TEST_F(HostObserverTest, ARunIsSeenAsItHappens) {
    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    // Attached only after the mesh is added and selected, so the first event expected below comes
    // from the run itself.
    standin::SetObserver(&observer);
    RunTessarin();
    const std::vector<std::wstring> expected = {
        L"log verbose Tessarin_Execute called",
        L"bar maximum 50000",
        L"bar value 1",
        L"bar other", // the step
        L"bar shown",
        L"bar other", // the caption
        L"log info Tessarin :: BuildEdgeList : seam",
    };
    // Seven opening events and two closing ones make at least nine. This has to be an ASSERT,
    // since the iterator arithmetic below would leave the vector if there were fewer.
    ASSERT_GE(observer.events.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::wstring>(observer.events.begin(),
                                        observer.events.begin() + expected.size()),
              expected);
    // Then the scan's status texts, the report while the bar is still shown,
    // and the bar hidden.
    std::vector<std::wstring> scan(observer.events.begin() + expected.size(),
                                   observer.events.end() - 2);
    // The number of status texts between opening and end is left open; it is enough that this one
    // is among them. An empty middle part fails here, because find then returns end.
    EXPECT_NE(std::find(scan.begin(), scan.end(), L"bar status Duplicate Edges Found : 0"),
              scan.end());
    const std::vector<std::wstring> end = {
        L"box Tessarin: Checking object : seam\n\nFound : 1 duplicate edge[s].", L"bar hidden"};
    // The order matters as well as the content: the box has to be told before the bar is hidden.
    EXPECT_EQ(std::vector<std::wstring>(observer.events.end() - 2, observer.events.end()), end);
}

// A scan sends the same status text for record after record: each is
// journaled and told, and each change is shown, to a shorter or an empty
// text too.
TEST_F(HostObserverTest, EveryStatusTextIsToldTheSameOrNot) {
    // The steps cover a repeat, growth by one character (25 to 26), a drop to one character, a
    // drop to none, a repeated empty text, and growth again from short to long.
    const std::vector<std::wstring> texts = {L"Duplicate Edges Found : 0",
                                             L"Duplicate Edges Found : 0",
                                             L"Duplicate Edges Found : 0",
                                             L"Duplicate Edges Found : 12",
                                             L"x",
                                             L"",
                                             L"",
                                             L"x",
                                             L"Duplicate Edges Found : 12"};
    XSI::ProgressBar bar = XSI::Application().GetUIToolkit().GetProgressBar();
    standin::SetObserver(&observer);
    // Switched on before the first PutStatusText, since the journal is later expected to hold an
    // entry for each of the nine calls.
    standin::RecordJournal(true);
    std::vector<std::wstring> told;
    std::vector<std::wstring> journaled;
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        bar.PutStatusText(XSI::CString(text.c_str()));
        // Read back after every call, so a shorter text that left the tail of the longer one
        // before it would be caught at once.
        EXPECT_EQ(standin::ProgressBar().statusText, text);
        told.push_back(L"bar status " + text);
        journaled.push_back(L"ProgressBar.PutStatusText " + text);
    }
    // Compared as whole lists: a host that skipped unchanged texts would give six entries here
    // instead of nine.
    EXPECT_EQ(observer.events, told);
    EXPECT_EQ(JournalOf(L"ProgressBar.PutStatusText"), journaled);
}

TEST_F(HostObserverTest, HostErrorsReachTheObserverToo) {
    standin::SetObserver(&observer);
    standin::RunCommand(L"NoSuchCommand", XSI::CValueArray());
    XSI::Application().ExecuteScriptCode(L"Rem nothing", L"VBScript");
    // An ASSERT, because the two lines below index the vector. It also fixes that each of the two
    // failures gives exactly one event.
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[0], L"log error Unknown command: NoSuchCommand");
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // script error's text is left open.
    EXPECT_EQ(observer.events[1].rfind(L"log error Script error", 0), 0u);
}

TEST_F(HostObserverTest, NoObserverIsToldAnythingOnceRemovedOrAfterReset) {
    standin::SetObserver(&observer);
    standin::SetObserver(nullptr);
    XSI::Application().LogMessage(L"after removal", XSI::siInfoMsg);
    // Attached again so that the reset, and not the earlier removal, is what has to detach it. The
    // single check at the end covers both ways, and also that Reset itself tells this observer
    // nothing.
    standin::SetObserver(&observer);
    standin::Reset();
    XSI::Application().LogMessage(L"after reset", XSI::siInfoMsg);
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(HostObserverTest, ANewSceneDeletesTheObjectsAndKeepsThePlugin) {
    // This reference is held across ClearScene on purpose: it has to turn invalid when its object
    // is deleted.
    XSI::CRef old = standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam());
    standin::SelectObjects({old});
    RunTessarin();
    // Without selected edges at this point, the check that they are gone after ClearScene would
    // prove nothing.
    ASSERT_FALSE(standin::SelectedEdges().empty());

    standin::ClearScene();
    EXPECT_FALSE(old.IsValid());
    EXPECT_EQ(XSI::Application().GetSelection().GetCount(), 0);
    EXPECT_TRUE(standin::SelectedEdges().empty());
    // The active tool and the two log lines of the first run survive: ClearScene empties the scene
    // and the selection but leaves the records, which ClearRecords forgets.
    EXPECT_EQ(standin::ActiveTool(), L"EdgeSelTool");
    EXPECT_EQ(standin::Log().size(), 2u);

    // The same name is free again, and the plug-in runs on the new object.
    XSI::CRef fresh = standin::AddPolygonMesh(L"seam", testing_meshes::Quad());
    EXPECT_EQ(fresh.GetAsText(), XSI::CString(L"seam"));
    // Checked again now that an object named "seam" exists once more: the old reference must not
    // come back to life by matching the name.
    EXPECT_FALSE(old.IsValid());
    standin::SelectObjects({fresh});
    RunTessarin();
    // back() takes the newest box, which belongs to the second run. The quad gives the text for no
    // duplicates, so nothing of the split seam was carried over.
    EXPECT_EQ(standin::MessageBoxes().back().text,
              L"Checking object : seam\n\nNo duplicate edges found.");
}

TEST_F(HostObserverTest, ClearingTheRecordsForgetsLogBoxesScriptsAndJournal) {
    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    RunTessarin();
    // The records have to hold something first, or finding them empty after ClearRecords would say
    // nothing.
    ASSERT_FALSE(standin::Scripts().empty());
    ASSERT_FALSE(standin::Journal().empty());

    standin::ClearRecords();
    EXPECT_TRUE(standin::Log().empty());
    EXPECT_TRUE(standin::MessageBoxes().empty());
    EXPECT_TRUE(standin::Scripts().empty());
    EXPECT_TRUE(standin::Journal().empty());
    // The edge selection belongs to the scene and not to the records, so the edges the run
    // selected are still there.
    EXPECT_EQ(standin::SelectedEdges(), (std::vector<int>{1, 7}));
}

TEST_F(HostObserverTest, AResetPutsTheBarBackToRestAndLiftsAPendingCancel) {
    XSI::ProgressBar bar = XSI::Application().GetUIToolkit().GetProgressBar();
    // Every property is moved away from its value at rest, for example the maximum to 7 where rest
    // is 100 and the step to 2 where rest is 1, so a property the reset missed shows below.
    bar.PutMaximum(7);
    bar.PutValue(3);
    bar.PutStep(2);
    bar.PutVisible(true);
    bar.PutCaption(L"caption");
    bar.PutStatusText(L"status");
    standin::PressCancelAfterPolls(1);
    standin::Reset();

    const standin::ProgressBarView atRest = standin::ProgressBar();
    EXPECT_EQ(atRest.maximum, 100);
    EXPECT_EQ(atRest.value, 0);
    EXPECT_EQ(atRest.step, 1);
    EXPECT_FALSE(atRest.visible);
    EXPECT_EQ(atRest.caption, L"");
    EXPECT_EQ(atRest.statusText, L"");
    // The cancel was set with a count of 1, so three polls go past the point where it would have
    // come due. They use the bar fetched before the reset, which has to keep working.
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_FALSE(bar.IsCancelPressed()) << "poll " << poll;
    }
}

} // namespace
