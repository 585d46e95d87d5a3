// The scene: models, nulls and polygon mesh objects, with their names.
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "host_state.h"
#include "mesh_edges.h"
#include "xsi_geometry.h"
#include "xsi_siobject.h"

namespace standin {

using XSI::StandInRef;

// Works on a copy: each control character becomes an underscore, so the length stays and "a\tb"
// turns into "a_b". An empty name throws rather than getting a default.
static std::wstring CleanName(const std::wstring& name) {
    if (name.empty()) {
        throw std::invalid_argument("an object needs a name");
    }
    std::wstring clean = name;
    for (wchar_t& c : clean) {
        if (c < 0x20 || c == 0x7f) {
            c = L'_';
        }
    }
    return clean;
}

// The one way into the scene for models, nulls and meshes. It settles the full name, which must be
// unique in the scene, then takes the next slot and a fresh serial; the returned reference carries
// both, and FindObject checks them. The checks on parent and name throw before an object is added.
static XSI::CRef AddObject(const std::wstring& name, const std::wstring& type,
                           const XSI::CRef& parent, std::unique_ptr<Mesh> mesh) {
    HostState& host = Host();
    std::wstring prefix;
    // A default reference means no parent and so no prefix. One that is set but whose object is
    // gone throws instead of quietly placing the object at the top level.
    if (StandInRef::Kind(parent) != RefKind::None) {
        SceneObject* model = FindObject(parent);
        if (!model || model->type != L"#model") {
            throw std::invalid_argument("the parent of an object must be a model");
        }
        // The prefix is a copy, so nothing depends on `model` once the push_back below may have
        // moved the objects.
        prefix = model->fullName + L".";
    }
    // Cleaning comes before the test for a taken name, so "a\t" and "a_" count as the same name
    // and the second becomes "a_1".
    const std::wstring cleanName = CleanName(name);
    std::wstring ownName = cleanName;
    if (host.objectByFullName.count(prefix + ownName)) {
        // Every number below the one kept for this name is taken, and objects
        // go only with the whole scene, so the search goes on from there: ten
        // thousand objects of one name take as long as ten thousand names.
        int& number = host.nextNumberByFullName.try_emplace(prefix + cleanName, 1).first->second;
        // Steps over numbered names that were given outright, such as a "cube1" added under that
        // very name.
        while (host.objectByFullName.count(prefix + cleanName + std::to_wstring(number))) {
            ++number;
        }
        // Adding "cube" three times gives "cube", "cube1" and "cube2": the second add uses 1 and
        // keeps 2, the third uses 2 and keeps 3. The count is kept per full name, so each model
        // numbers its own children.
        ownName = cleanName + std::to_wstring(number++);
    }
    // The slot is the index the push_back below fills, so it must be read first.
    auto slot = static_cast<unsigned>(host.objects.size());
    unsigned serial = host.nextSerial++;
    host.objects.push_back({serial, ownName, prefix + ownName, type, std::move(mesh)});
    host.objectByFullName[prefix + ownName] = slot;
    return StandInRef::Make(RefKind::Object, slot, serial);
}

XSI::CRef AddModel(const std::wstring& name) {
    return AddObject(name, L"#model", XSI::CRef(), nullptr);
}

XSI::CRef AddNull(const std::wstring& name, const XSI::CRef& parent) {
    return AddObject(name, L"null", parent, nullptr);
}

// Checks all of the mesh data before any of it is used, because NumberEdges indexes the corners by
// these sizes and vertex numbers and only asserts their range. The object joins the scene last, so
// bad data leaves the scene as it was.
XSI::CRef AddPolygonMesh(const std::wstring& name, MeshData data, const XSI::CRef& parent) {
    std::size_t corners = 0;
    for (std::size_t k = 0; k < data.polygonSizes.size(); ++k) {
        // Must come before the cast below, which would turn a negative size into a huge corner
        // count.
        if (data.polygonSizes[k] < 0) {
            throw std::invalid_argument("polygon " + std::to_string(k) + " has a negative size");
        }
        corners += static_cast<std::size_t>(data.polygonSizes[k]);
    }
    // Sizes {3, 4} need exactly 7 entries in polygonVertices; fewer would make NumberEdges read
    // past the end.
    if (corners != data.polygonVertices.size()) {
        throw std::invalid_argument("the polygon sizes add up to " + std::to_string(corners) +
                                    " corners, but " + std::to_string(data.polygonVertices.size()) +
                                    " are given");
    }
    if (data.positions.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::invalid_argument("a mesh with more than 2^31 - 1 vertices");
    }
    const int vertexCount = static_cast<int>(data.positions.size());
    for (std::size_t c = 0; c < data.polygonVertices.size(); ++c) {
        if (data.polygonVertices[c] < 0 || data.polygonVertices[c] >= vertexCount) {
            throw std::invalid_argument("corner " + std::to_string(c) + " names vertex " +
                                        std::to_string(data.polygonVertices[c]) + " of " +
                                        std::to_string(vertexCount));
        }
    }
    auto mesh = std::make_unique<Mesh>();
    // Triangles 0 1 2 and 2 1 3 give the edges {0,1}, {1,2}, {0,2}, {1,3}, {2,3}: the shared side
    // is numbered once, where it first appears.
    mesh->edges = NumberEdges(data.polygonSizes, data.polygonVertices, vertexCount);
    mesh->positions = std::move(data.positions);
    return AddObject(name, L"polymsh", parent, std::move(mesh));
}

// Gives 0 for a model, a null or an object that is gone. The cast cannot overflow, since
// NumberEdges refuses more than INT_MAX edges.
int EdgeCount(const XSI::CRef& object) {
    SceneObject* found = FindObject(object);
    return found && found->mesh ? static_cast<int>(found->mesh->edges.size()) : 0;
}

// Returns a reference into the mesh, valid until the scene is cleared; adding objects does not
// move it, as each mesh has its own heap block. The empty list is static so that it too outlives
// the call.
const std::vector<std::array<int, 2>>& MeshEdges(const XSI::CRef& object) {
    static const std::vector<std::array<int, 2>> kNone;
    SceneObject* found = FindObject(object);
    return found && found->mesh ? found->mesh->edges : kNone;
}

// Records only how many vertices the edge gives, held to 0 to 2; its two ends stay in `edges`, so
// the numbering is untouched. A second call for the same edge replaces the count.
void DamageEdge(const XSI::CRef& object, int edge, int verticesLeft) {
    SceneObject* found = FindObject(object);
    if (!found || !found->mesh || edge < 0 || edge >= static_cast<int>(found->mesh->edges.size())) {
        throw std::invalid_argument("no such edge to damage");
    }
    found->mesh->damagedEdges[edge] = std::clamp(verticesLeft, 0, 2);
}

// Replaces the whole selection, dropping any edge selection with it. The references are stored as
// given, without a check that their objects exist.
void SelectObjects(const std::vector<XSI::CRef>& objects) {
    HostState& host = Host();
    host.selectedObjects = objects;
    host.edgeSelectionObject = XSI::CRef();
    host.selectedEdges.clear();
}

XSI::CRef EdgeSelectionObject() {
    return Host().edgeSelectionObject;
}
// Returns a copy, which a later change of selection leaves alone.
std::vector<int> SelectedEdges() {
    return Host().selectedEdges;
}

} // namespace standin

namespace XSI {

using standin::FindObject;
using standin::RefKind;

bool CRef::IsValid() const {
    switch (StandInRef::Kind(*this)) {
    case RefKind::None:
        return false;
    case RefKind::ProgressBar:
    case RefKind::UIToolkit:
        return true;
    case RefKind::Registrar:
        return standin::FindPlugin(*this);
    case RefKind::Command:
        return standin::FindCommand(*this);
    case RefKind::Menu:
        return standin::FindMenu(*this);
    case RefKind::Context:
        return standin::FindContext(*this);
    case RefKind::PluginItem:
    case RefKind::Argument:
    case RefKind::MenuItem:
        return true;
    // Scene objects and their facets: the slot and serial decide, not the item, so an edge
    // reference is valid as long as its object exists.
    default:
        return FindObject(*this);
    }
}

CString CRef::GetAsText() const {
    switch (StandInRef::Kind(*this)) {
    case RefKind::ProgressBar:
        return CString(L"ProgressBar");
    case RefKind::UIToolkit:
        return CString(L"UIToolkit");
    // GetName must handle these kinds itself: its default case calls back here, so a kind added to
    // this group alone would recurse without end.
    case RefKind::Registrar:
    case RefKind::Command:
    case RefKind::Menu:
        return SIObject(*this).GetName();
    default:
        break;
    }
    standin::SceneObject* object = FindObject(*this);
    if (!object) {
        return CString();
    }
    // Edge 5 of "M.cube" reads "M.cube.edge[5]". A primitive, a geometry or an edge array reads as
    // the object's full name alone.
    std::wstring text = object->fullName;
    switch (StandInRef::Kind(*this)) {
    case RefKind::Edge:
        text += L".edge[" + std::to_wstring(m_item) + L"]";
        break;
    case RefKind::Vertex:
        text += L".pnt[" + std::to_wstring(m_item) + L"]";
        break;
    default:
        break;
    }
    return CString(text.c_str());
}

// The owner is looked up on each call, so once its object is gone every index gives an invalid
// reference, although GetCount still answers the old count.
CRef CRefArray::operator[](int index) const {
    standin::SceneObject* object = FindObject(m_owner);
    if (!object || !object->mesh || index < 0 || index >= m_count) {
        return CRef();
    }
    switch (StandInRef::Kind(m_owner)) {
    case RefKind::EdgeArray:
        return StandInRef::Facet(m_owner, RefKind::Edge, index);
    case RefKind::Edge: {
        // Here the owner's item is the edge and `index` picks one of its ends: for an edge {3, 7},
        // index 1 gives a reference to vertex 7. The item must be an edge of the mesh and m_count
        // at most 2, as neither is checked here.
        const auto& ends = object->mesh->edges[static_cast<std::size_t>(StandInRef::Item(m_owner))];
        return StandInRef::Facet(m_owner, RefKind::Vertex, ends[static_cast<std::size_t>(index)]);
    }
    default:
        return CRef();
    }
}

SIObject::SIObject(const CRef& ref) : m_ref(ref) {}

CString SIObject::GetType() const {
    standin::SceneObject* object = FindObject(m_ref);
    // A missing object is treated as kind None, so the cases below can use `object` without a null
    // test.
    switch (object ? StandInRef::Kind(m_ref) : RefKind::None) {
    case RefKind::Object:
        return CString(object->type.c_str());
    case RefKind::EdgeArray:
        return CString(L"edge");
    default:
        return CString();
    }
}

CString SIObject::GetName() const {
    switch (StandInRef::Kind(m_ref)) {
    case RefKind::Registrar: {
        standin::PluginRecord* plugin = standin::FindPlugin(m_ref);
        return plugin ? CString(plugin->name.c_str()) : CString();
    }
    case RefKind::Command: {
        standin::CommandRecord* command = standin::FindCommand(m_ref);
        return command ? CString(command->name.c_str()) : CString();
    }
    case RefKind::Menu: {
        standin::MenuRecord* menu = standin::FindMenu(m_ref);
        return menu ? CString(menu->name.c_str()) : CString();
    }
    case RefKind::Object: {
        standin::SceneObject* object = FindObject(m_ref);
        return object ? CString(object->name.c_str()) : CString();
    }
    default:
        return m_ref.GetAsText();
    }
}

// For an object in a model this is "M.cube" where GetName gives "cube". Other kinds fall back to
// their text, which is empty for an object that is gone.
CString SIObject::GetFullName() const {
    standin::SceneObject* object = FindObject(m_ref);
    return object && StandInRef::Kind(m_ref) == RefKind::Object ? CString(object->fullName.c_str())
                                                                : m_ref.GetAsText();
}

X3DObject::X3DObject(const CRef& ref) {
    *this = ref;
}

X3DObject& X3DObject::operator=(const CRef& ref) {
    // A facet such as a primitive or an edge is refused even though its object exists. The
    // constructor assigns through here, so both follow the same rule.
    m_ref = StandInRef::Kind(ref) == RefKind::Object && FindObject(ref) ? ref : CRef();
    return *this;
}

Primitive X3DObject::GetActivePrimitive() const {
    standin::SceneObject* object = FindObject(m_ref);
    // The facet keeps the object's slot and serial, so the primitive stops resolving together with
    // the object. Models and nulls have no mesh and give an empty Primitive.
    return object && object->mesh ? Primitive(StandInRef::Facet(m_ref, RefKind::Primitive))
                                  : Primitive();
}

} // namespace XSI
