// The host's state: made on first use, so the host is up before anything,
// a plug-in loaded at start-up included, asks for it.
#include "host_state.h"

#include <new>

namespace standin {

HostState& Host() {
    static HostState host;
    return host;
}

void Trace(std::wstring entry) {
    HostState& host = Host();
    if (host.journaling) {
        host.journal.push_back(std::move(entry));
    }
}

void AddLogLine(int severity, std::wstring text) {
    HostState& host = Host();
    host.log.push_back({severity, std::move(text)});
    if (host.observer) {
        host.observer->LogLineAdded(host.log.back());
    }
}

void NotifyProgressBar(ProgressBarProperty changed) {
    if (HostObserver* observer = Host().observer) {
        observer->ProgressBarChanged(changed);
    }
}

void SetObserver(HostObserver* observer) {
    Host().observer = observer;
}

bool Tracing() {
    return Host().journaling;
}

SceneObject* FindObject(const XSI::CRef& ref) {
    using XSI::StandInRef;
    HostState& host = Host();
    if (StandInRef::Kind(ref) == RefKind::None || StandInRef::Kind(ref) >= RefKind::ProgressBar) {
        return nullptr;
    }
    unsigned slot = StandInRef::Object(ref);
    if (slot >= host.objects.size() || host.objects[slot].serial != StandInRef::Serial(ref)) {
        return nullptr;
    }
    return &host.objects[slot];
}

void Reset() {
    HostState& host = Host();
    host.observer = nullptr;
    UnloadAllPlugins();
    host.activeTool.clear();
    host.registrarFails = false;
    host.allocationsBeforeFailure = -1;
    ClearScene();
    ClearRecords();
    host.bar.maximum = 100;
    host.bar.value = 0;
    host.bar.step = 1;
    host.bar.visible = false;
    host.bar.caption.clear();
    host.bar.statusText.clear();
    host.bar.cancelPressed = false;
    host.bar.cancelAfterPoll = -1;
    host.bar.polls = 0;
    host.journaling = false;
}

void ClearScene() {
    HostState& host = Host();
    host.objects.clear();
    host.objectByFullName.clear();
    host.nextNumberByFullName.clear();
    host.selectedObjects.clear();
    host.edgeSelectionObject = XSI::CRef();
    host.selectedEdges.clear();
}

void ClearRecords() {
    HostState& host = Host();
    host.log.clear();
    host.messageBoxes.clear();
    host.scripts.clear();
    host.journal.clear();
    host.bar.cancelAnswered = false;
}

void CountAllocation() {
    HostState& host = Host();
    if (host.pluginCallDepth == 0 || host.allocationsBeforeFailure < 0) {
        return;
    }
    if (host.allocationsBeforeFailure-- == 0) {
        throw std::bad_alloc();
    }
}

void FailAllocationAfter(long long allocations) {
    Host().allocationsBeforeFailure = allocations;
}

void RecordJournal(bool on) {
    Host().journaling = on;
}
const std::vector<std::wstring>& Journal() {
    return Host().journal;
}
const std::vector<LogLine>& Log() {
    return Host().log;
}
const std::vector<MessageBoxRecord>& MessageBoxes() {
    return Host().messageBoxes;
}

} // namespace standin
