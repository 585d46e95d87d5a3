// The host's user interface: the progress bar and the message box.
#pragma once

#include "xsi_decl.h"
#include "xsi_ref.h"
#include "xsi_string.h"

namespace XSI {

// The host has one progress bar; every handle to it shows the same bar.
class XSISDK_API ProgressBar {
public:
    ProgressBar();
    ProgressBar(const ProgressBar& other);
    ProgressBar& operator=(const ProgressBar& other);
    ~ProgressBar();

    CStatus PutMaximum(int maximum);
    int GetMaximum() const;
    CStatus PutValue(int value);
    int GetValue() const;
    CStatus PutStep(int step);
    CStatus PutVisible(bool visible);
    CStatus PutCaption(const CString& caption);
    CStatus PutStatusText(const CString& text);
    // Adds the step to the value and returns the new value.
    int Increment(int step = 1);
    // True once the user has pressed the bar's cancel button.
    bool IsCancelPressed() const;

private:
    friend struct StandInRef;
    CRef m_ref;
};

class XSISDK_API UIToolkit {
public:
    UIToolkit();
    UIToolkit(const UIToolkit& other);
    UIToolkit& operator=(const UIToolkit& other);
    ~UIToolkit();

    ProgressBar GetProgressBar() const;
    // Shows the text under the caption and waits for the user's answer, which
    // goes into `button`.
    CStatus MsgBox(const CString& text, int style, const CString& caption, int& button) const;

private:
    friend struct StandInRef;
    CRef m_ref;
};

} // namespace XSI
