// The host's user interface: its one progress bar and its message box.
#include "host_state.h"
#include "xsi_uitoolkit.h"

namespace XSI {

using standin::NotifyProgressBar;
using standin::ProgressBarProperty;
using standin::Trace;
using standin::Tracing;

static standin::ProgressBarState& Bar() {
    return standin::Host().bar;
}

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

CStatus ProgressBar::PutMaximum(int maximum) {
    if (Tracing()) {
        Trace(L"ProgressBar.PutMaximum " + std::to_wstring(maximum));
    }
    Bar().maximum = maximum;
    NotifyProgressBar(ProgressBarProperty::Maximum);
    return CStatus::OK;
}
int ProgressBar::GetMaximum() const {
    if (Tracing()) {
        Trace(L"ProgressBar.GetMaximum");
    }
    return Bar().maximum;
}
CStatus ProgressBar::PutValue(int value) {
    if (Tracing()) {
        Trace(L"ProgressBar.PutValue " + std::to_wstring(value));
    }
    Bar().value = value;
    NotifyProgressBar(ProgressBarProperty::Value);
    return CStatus::OK;
}
int ProgressBar::GetValue() const {
    if (Tracing()) {
        Trace(L"ProgressBar.GetValue");
    }
    return Bar().value;
}
CStatus ProgressBar::PutStep(int step) {
    if (Tracing()) {
        Trace(L"ProgressBar.PutStep " + std::to_wstring(step));
    }
    Bar().step = step;
    NotifyProgressBar(ProgressBarProperty::Step);
    return CStatus::OK;
}
CStatus ProgressBar::PutVisible(bool visible) {
    if (Tracing()) {
        Trace(visible ? L"ProgressBar.PutVisible true" : L"ProgressBar.PutVisible false");
    }
    standin::ProgressBarState& bar = Bar();
    bar.visible = visible;
    // A bar shown anew starts with its cancel button up.
    if (visible) {
        bar.cancelPressed = false;
    }
    NotifyProgressBar(ProgressBarProperty::Visible);
    return CStatus::OK;
}
CStatus ProgressBar::PutCaption(const CString& caption) {
    if (Tracing()) {
        Trace(L"ProgressBar.PutCaption " + std::wstring(caption.GetWideString()));
    }
    Bar().caption = caption.GetWideString();
    NotifyProgressBar(ProgressBarProperty::Caption);
    return CStatus::OK;
}
CStatus ProgressBar::PutStatusText(const CString& text) {
    if (Tracing()) {
        Trace(L"ProgressBar.PutStatusText " + std::wstring(text.GetWideString()));
    }
    Bar().statusText = text.GetWideString();
    NotifyProgressBar(ProgressBarProperty::StatusText);
    return CStatus::OK;
}
int ProgressBar::Increment(int step) {
    if (Tracing()) {
        Trace(L"ProgressBar.Increment " + std::to_wstring(step));
    }
    int value = Bar().value += step;
    NotifyProgressBar(ProgressBarProperty::Value);
    return value;
}
bool ProgressBar::IsCancelPressed() const {
    standin::ProgressBarState& bar = Bar();
    ++bar.polls;
    long long cancelAfter = bar.cancelAfterPoll;
    if (cancelAfter >= 0 && bar.polls > cancelAfter) {
        bar.cancelAfterPoll = -1;
        bar.cancelPressed = true;
    }
    bool pressed = bar.cancelPressed;
    bar.cancelAnswered = bar.cancelAnswered || pressed;
    if (Tracing()) {
        Trace(pressed ? L"ProgressBar.IsCancelPressed true" : L"ProgressBar.IsCancelPressed false");
    }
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

ProgressBar UIToolkit::GetProgressBar() const {
    return ProgressBar();
}

CStatus UIToolkit::MsgBox(const CString& text, int style, const CString& caption,
                          int& button) const {
    Trace(L"UIToolkit.MsgBox " + std::wstring(caption.GetWideString()));
    standin::HostState& host = standin::Host();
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

void PressCancel() {
    Host().bar.cancelPressed = true;
}

bool CancelAnswered() {
    return Host().bar.cancelAnswered;
}

void PressCancelAfterPolls(long long polls) {
    ProgressBarState& bar = Host().bar;
    bar.cancelAfterPoll = bar.polls + polls;
}

} // namespace standin
