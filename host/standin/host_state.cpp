// The host's state: made on first use, so the host is up before anything,
// a plug-in loaded at start-up included, asks for it.
#include "host_state.h"

#include <memory>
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

bool IsSceneObjectFacet(RefKind kind) {
    switch (kind) {
    case RefKind::Object:
    case RefKind::Primitive:
    case RefKind::Geometry:
    case RefKind::Edge:
    case RefKind::Vertex:
    case RefKind::EdgeArray:
        return true;
    case RefKind::None:
    case RefKind::ProgressBar:
    case RefKind::UIToolkit:
    case RefKind::Registrar:
    case RefKind::PluginItem:
    case RefKind::Command:
    case RefKind::Argument:
    case RefKind::Menu:
    case RefKind::MenuItem:
    case RefKind::Context:
        return false;
    }
    return false;
}

SceneObject* FindObject(const XSI::CRef& ref) {
    using XSI::StandInRef;
    HostState& host = Host();
    if (!IsSceneObjectFacet(StandInRef::Kind(ref))) {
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
    // Made anew in place, so that every field of the bar takes the value its
    // declaration gives, a field added later included; the atomic cancel
    // button makes the state unassignable.
    std::destroy_at(&host.bar);
    std::construct_at(&host.bar);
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
