// The application object: log and selection.
#include <stdexcept>

#include "host_state.h"
#include "xsi_application.h"

namespace XSI {

CStatus Application::LogMessage(const CString& text, siSeverityType severity) const {
    standin::AddLogLine(static_cast<int>(severity), text.GetWideString());
    return CStatus::OK;
}

Selection Application::GetSelection() const {
    return Selection();
}

UIToolkit Application::GetUIToolkit() const {
    if (!standin::Host().toolkitFailure.empty()) {
        throw std::runtime_error(standin::Host().toolkitFailure);
    }
    return UIToolkit();
}

// While edges are selected, they hide the object selection: with an edge selection and three
// entries in selectedObjects the count is 1, not 3.
int Selection::GetCount() const {
    standin::HostState& host = standin::Host();
    if (StandInRef::Kind(host.edgeSelectionObject) != standin::RefKind::None) {
        return 1;
    }
    return static_cast<int>(host.selectedObjects.size());
}

// A selection of edges is one item: the edges of that object.
CRef Selection::operator[](int index) const {
    standin::HostState& host = standin::Host();
    // GetCount gives 1 for an edge selection, so only index 0 passes there. Negative indices must
    // be turned away here, before the cast to an unsigned type below.
    if (index < 0 || index >= GetCount()) {
        return CRef();
    }
    if (StandInRef::Kind(host.edgeSelectionObject) != standin::RefKind::None) {
        // The facet keeps the object's slot and serial and changes only the kind, so it stops
        // resolving once that object is gone.
        return StandInRef::Facet(host.edgeSelectionObject, standin::RefKind::EdgeArray);
    }
    return host.selectedObjects[static_cast<std::size_t>(index)];
}

CScriptErrorDescriptor::CScriptErrorDescriptor(CStatus status, const CString& description)
    : m_status(status), m_description(description) {}

} // namespace XSI
