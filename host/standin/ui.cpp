// The host's user interface: its one progress bar and its message box.
#include <stdexcept>
#include <string_view>

#include "host_state.h"
#include "xsi_uitoolkit.h"

namespace XSI {

using standin::NotifyProgressBar;
using standin::ProgressBarProperty;
using standin::Trace;
using standin::Tracing;

// The state belongs to the host and not to a ProgressBar object, so all such objects show and
// change the same bar.
static standin::ProgressBarState& Bar() {
    return standin::Host().bar;
}

// A bar call's argument as the journal writes it.
static std::wstring ArgumentText(int argument) {
    return std::to_wstring(argument);
}
// An overload of its own, since a bool would otherwise convert to int and be written as 1 or 0.
static std::wstring ArgumentText(bool argument) {
    return argument ? L"true" : L"false";
}
static std::wstring ArgumentText(const CString& argument) {
    return argument.GetWideString();
}

// Journals one call on the bar as "ProgressBar.<call>", with its argument
// after a blank. The bar is called several times per scanned record, so the
// entry is built, out of line, only while the journal records.
[[gnu::noinline]] static void JournalBarCall(const wchar_t* call) {
    Trace(std::wstring(L"ProgressBar.") + call);
}
template <typename Argument>
[[gnu::noinline]] static void JournalBarCall(const wchar_t* call, const Argument& argument) {
    Trace(std::wstring(L"ProgressBar.") + call + L" " + ArgumentText(argument));
}
// The arguments pass through by reference and become text only inside JournalBarCall, so an idle
// journal costs one test per call. With no argument the plain overload is chosen.
template <typename... Argument>
static void TraceBarCall(const wchar_t* call, const Argument&... argument) {
    if (Tracing()) {
        JournalBarCall(call, argument...);
    }
}

// Both constructors journal "acquired" and the destructor "released", so the entries pair up while
// recording stays on. Assignment journals nothing, as the number of handles stays the same.
ProgressBar::ProgressBar() : m_ref(StandInRef::Make(standin::RefKind::ProgressBar)) {
    Trace(L"ProgressBar acquired");
}
ProgressBar::ProgressBar(const ProgressBar& other) : m_ref(other.m_ref) {
    Trace(L"ProgressBar acquired");
}
ProgressBar& ProgressBar::operator=(const ProgressBar& other) {
    m_ref = other.m_ref;
    return *this;
}
ProgressBar::~ProgressBar() {
    Trace(L"ProgressBar released");
}

// The setters keep one order: journal, change, notify. The observer may read the bar during the
// notification and must find the new state there. Values are stored unchecked, with no limit set
// by the maximum.
CStatus ProgressBar::PutMaximum(int maximum) {
    TraceBarCall(L"PutMaximum", maximum);
    Bar().maximum = maximum;
    NotifyProgressBar(ProgressBarProperty::Maximum);
    return CStatus::OK;
}
int ProgressBar::GetMaximum() const {
    TraceBarCall(L"GetMaximum");
    return Bar().maximum;
}
CStatus ProgressBar::PutValue(int value) {
    TraceBarCall(L"PutValue", value);
    Bar().value = value;
    NotifyProgressBar(ProgressBarProperty::Value);
    return CStatus::OK;
}
int ProgressBar::GetValue() const {
    TraceBarCall(L"GetValue");
    return Bar().value;
}
CStatus ProgressBar::PutStep(int step) {
    TraceBarCall(L"PutStep", step);
    Bar().step = step;
    NotifyProgressBar(ProgressBarProperty::Step);
    return CStatus::OK;
}
CStatus ProgressBar::PutVisible(bool visible) {
    TraceBarCall(L"PutVisible", visible);
    standin::ProgressBarState& bar = Bar();
    // Hiding the bar leaves the button as it is, so a cancel can still be polled afterwards.
    bar.visible = visible;
    // A bar shown anew starts with its cancel button up.
    if (visible) {
        bar.cancelPressed = false;
    }
    NotifyProgressBar(ProgressBarProperty::Visible);
    return CStatus::OK;
}
CStatus ProgressBar::PutCaption(const CString& caption) {
    TraceBarCall(L"PutCaption", caption);
    Bar().caption = caption.GetWideString();
    NotifyProgressBar(ProgressBarProperty::Caption);
    return CStatus::OK;
}
CStatus ProgressBar::PutStatusText(const CString& text) {
    TraceBarCall(L"PutStatusText", text);
    // A scan sends the same text for one record after another.
    std::wstring_view shown(text.GetWideString(), text.Length());
    if (Bar().statusText != shown) {
        Bar().statusText = shown;
    }
    // Sent even when the text was the same and nothing was assigned.
    NotifyProgressBar(ProgressBarProperty::StatusText);
    return CStatus::OK;
}
// Adds the argument, not the step set by PutStep, and does not stop at the maximum: from 10,
// Increment(5) gives 15. The result is taken before the observer runs.
int ProgressBar::Increment(int step) {
    TraceBarCall(L"Increment", step);
    int value = Bar().value += step;
    NotifyProgressBar(ProgressBarProperty::Value);
    return value;
}
// Changes the host although it is const: it counts the poll and may carry out a scheduled press.
// With 5 polls made, PressCancelAfterPolls(2) stores 7; polls 6 and 7 do not trigger it, and poll
// 8 does, as 8 > 7.
bool ProgressBar::IsCancelPressed() const {
    standin::ProgressBarState& bar = Bar();
    ++bar.polls;
    long long cancelAfter = bar.cancelAfterPoll;
    if (cancelAfter >= 0 && bar.polls > cancelAfter) {
        // A negative number means nothing is scheduled. Without this, a button lifted by showing
        // the bar anew would be pressed again at the next poll.
        bar.cancelAfterPoll = -1;
        bar.cancelPressed = true;
    }
    bool pressed = bar.cancelPressed;
    // Once true it stays so here, even if the button is lifted later.
    bar.cancelAnswered = bar.cancelAnswered || pressed;
    // Journaled last, unlike the other calls, because the entry carries the answer.
    TraceBarCall(L"IsCancelPressed", pressed);
    return pressed;
}

UIToolkit::UIToolkit() : m_ref(StandInRef::Make(standin::RefKind::UIToolkit)) {
    Trace(L"UIToolkit acquired");
}
UIToolkit::UIToolkit(const UIToolkit& other) : m_ref(other.m_ref) {
    Trace(L"UIToolkit acquired");
}
UIToolkit& UIToolkit::operator=(const UIToolkit& other) {
    m_ref = other.m_ref;
    return *this;
}
UIToolkit::~UIToolkit() {
    Trace(L"UIToolkit released");
}

// A failure text set by FailToolkitCalls makes this throw before a handle exists, so no "acquired"
// entry is written.
ProgressBar UIToolkit::GetProgressBar() const {
    if (!standin::Host().toolkitFailure.empty()) {
        throw std::runtime_error(standin::Host().toolkitFailure);
    }
    return ProgressBar();
}

CStatus UIToolkit::MsgBox(const CString& text, int style, const CString& caption,
                          int& button) const {
    Trace(L"UIToolkit.MsgBox " + std::wstring(caption.GetWideString()));
    standin::HostState& host = standin::Host();
    // Recorded before the observer is told, which receives a reference to this record inside the
    // host's list and should copy what it wants to keep.
    host.messageBoxes.push_back({style, caption.GetWideString(), text.GetWideString()});
    if (host.observer) {
        host.observer->MessageBoxShown(host.messageBoxes.back());
    }
    // The user reads the box and presses OK.
    button = 1;
    return CStatus::OK;
}

} // namespace XSI

namespace standin {

ProgressBarView ProgressBar() {
    const ProgressBarState& bar = Host().bar;
    return {bar.maximum, bar.value, bar.step, bar.visible, bar.caption, bar.statusText};
}

// Does no more than set the flag, as it may run in a signal handler: a journal entry or a
// notification could allocate memory there. The next poll reports it.
void PressCancel() {
    Host().bar.cancelPressed = true;
}

bool CancelAnswered() {
    return Host().bar.cancelAnswered;
}

void PressCancelAfterPolls(long long polls) {
    ProgressBarState& bar = Host().bar;
    // Stored as a total poll count, so earlier polls do not matter. With 0 the very next poll
    // answers true.
    bar.cancelAfterPoll = bar.polls + polls;
}

} // namespace standin
