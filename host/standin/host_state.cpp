// The host's state: made on first use, so the host is up before anything,
// a plug-in loaded at start-up included, asks for it.
#include "host_state.h"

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
    host.objects.clear();
    host.objectByFullName.clear();
    host.selectedObjects.clear();
    host.edgeSelectionObject = XSI::CRef();
    host.selectedEdges.clear();
    host.log.clear();
    host.messageBoxes.clear();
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
    host.journal.clear();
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
