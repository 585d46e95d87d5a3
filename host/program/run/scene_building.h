// Turning a mesh file into objects of the host's scene.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mesh_file.h"
#include "object_vertices.h"
#include "standin.h"
#include "xsi_ref.h"

namespace tessarin_host {

// A name as the host's naming rule has it: ASCII letters, digits and '_'
// stay, every other character (of the UTF-8 text) becomes '_'. An empty
// name becomes "_", since every object needs one.
std::wstring HostName(std::string_view utf8);

// The polygons of one object of a file as a host mesh. The object keeps
// only the vertices that its polygons use (ObjectVertices), renumbered in
// ascending order of their position in the file, so that every edge keeps
// the direction it has in the file.
standin::MeshData ObjectMesh(const MeshFile& file, const FileObject& object);

struct BuiltObject {
    XSI::CRef object;
    // Making its mesh and adding it to the scene.
    double seconds;
};

// Adds the objects of a file to the scene, in file order, and returns them.
// A file that names its objects gets a model named after `stem` (the file's
// name without its extension), which holds them: an object named N there has
// the full name <stem>.N, and one without a name takes the stem's. Otherwise
// its one object is named after the stem, at the root of the scene. Names
// follow HostName; the host numbers a name that is already taken.
std::vector<BuiltObject> BuildScene(const MeshFile& file, std::string_view stem);

} // namespace tessarin_host
