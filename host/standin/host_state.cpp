// The host's state: the journal, the log, the observer and the resets.
#include "host_state.h"

#include <memory>
#include <new>

namespace standin {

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

void SetObserver(HostObserver* observer) {
    Host().observer = observer;
}

void Reset() {
    HostState& host = Host();
    host.observer = nullptr;
    UnloadAllPlugins();
    host.activeTool.clear();
    host.registrarFails = false;
    host.toolkitFailure.clear();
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

void CountTowardsFailure() {
    if (Host().allocationsBeforeFailure-- == 0) {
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
