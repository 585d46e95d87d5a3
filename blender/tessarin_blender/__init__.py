"""Select Duplicate Edges: the Tessarin check inside Blender's Edit Mode.

The plug-in's own check runs on the active mesh through the bundled tessarin
module: Blender's edges are given to it as they are, each edge's vertex 0
its lower-numbered end, and the edges it finds are selected among
Blender's own.
"""

bl_info = {
    "name": "Tessarin: Duplicate Edges",
    "author": "Tessarin",
    "version": (1, 0, 0),
    "blender": (3, 4, 0),
    "location": "Edit Mode > Select > Select Duplicate Edges; Sidebar > Tessarin",
    "description": "Selects and welds the edges that lie on one another",
    "category": "Mesh",
}

import bmesh
import bpy
import numpy as np

from . import tessarin

# A weld can bring edges near that were apart; rounds stop once a check
# finds none, or after this many.
WELD_ROUNDS = 16


def mesh_arrays(mesh):
    """The mesh's vertices (N, 3) and its polygons as flat corners with
    per-polygon counts, in Blender's order; the mesh written from Edit Mode
    first."""
    vertices = np.empty(3 * len(mesh.vertices), dtype=np.float64)
    mesh.vertices.foreach_get("co", vertices)
    starts = np.empty(len(mesh.polygons), dtype=np.int64)
    sizes = np.empty(len(mesh.polygons), dtype=np.int64)
    mesh.polygons.foreach_get("loop_start", starts)
    mesh.polygons.foreach_get("loop_total", sizes)
    loops = np.empty(len(mesh.loops), dtype=np.int64)
    mesh.loops.foreach_get("vertex_index", loops)
    # Each polygon's corners from its first loop on, in polygon order.
    offsets = np.repeat(starts - np.concatenate(([0], np.cumsum(sizes)[:-1])), sizes)
    corners = loops[np.arange(len(offsets)) + offsets] if len(offsets) else loops[:0]
    return vertices.reshape(-1, 3), corners, sizes


def blender_edges_of(mesh, edge_vertices):
    """For each of the check's edges, the index of Blender's edge between the
    same two vertices."""
    pairs = np.empty(2 * len(mesh.edges), dtype=np.int64)
    mesh.edges.foreach_get("vertices", pairs)
    pairs = np.sort(pairs.reshape(-1, 2), axis=1)
    count = max(len(mesh.vertices), 1)
    keys = pairs[:, 0] * count + pairs[:, 1]
    order = np.argsort(keys)
    wanted = np.sort(edge_vertices, axis=1)
    wanted_keys = wanted[:, 0] * count + wanted[:, 1]
    return order[np.searchsorted(keys[order], wanted_keys)]


def check_mesh(obj, threshold, relative):
    """The check of the object's mesh, written from Edit Mode."""
    obj.update_from_editmode()
    vertices, corners, sizes = mesh_arrays(obj.data)
    options = {"threshold_rel": threshold} if relative else {"threshold": threshold}
    return tessarin.find_duplicate_edges(vertices, corners, sizes, name=obj.name, **options)


def found_text(result):
    """The last line of the command's message box: "Found : N duplicate
    edge[s]." or "No duplicate edges found."."""
    return (result.message or "").strip().splitlines()[-1] if result.message else ""


def select_edges(obj, edges):
    """Selects exactly `edges` (Blender's indices) in Edit Mode, in edge
    select mode."""
    bpy.context.tool_settings.mesh_select_mode = (False, True, False)
    # Blender's own deselection: a loop over a million edges in Python took
    # 1.5 s of the 4 s a seam file of 1M edges took.
    bpy.ops.mesh.select_all(action="DESELECT")
    mesh = obj.data
    bm = bmesh.from_edit_mesh(mesh)
    bm.edges.ensure_lookup_table()
    for index in edges.tolist():
        bm.edges[index].select_set(True)
    bm.select_flush_mode()
    bmesh.update_edit_mesh(mesh, loop_triangles=False, destructive=False)


class ThresholdProperties:
    threshold: bpy.props.FloatProperty(
        name="Threshold",
        description="Edges whose ends differ by less than this in each coordinate are duplicates",
        default=tessarin.DEFAULT_THRESHOLD,
        min=1e-12,
        soft_max=1.0,
        precision=6,
        step=0.01,
    )
    relative: bpy.props.BoolProperty(
        name="Relative",
        description="The threshold is a fraction of the diagonal of the object's bounding box",
        default=False,
    )


class MESH_OT_tessarin_select_duplicate_edges(ThresholdProperties, bpy.types.Operator):
    """Select the edges that lie on another edge of the mesh"""

    bl_idname = "mesh.tessarin_select_duplicate_edges"
    bl_label = "Select Duplicate Edges"
    bl_options = {"REGISTER", "UNDO"}

    @classmethod
    def poll(cls, context):
        obj = context.active_object
        return obj is not None and obj.type == "MESH" and context.mode == "EDIT_MESH"

    def execute(self, context):
        obj = context.active_object
        try:
            result = check_mesh(obj, self.threshold, self.relative)
        except (ValueError, MemoryError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        select_edges(obj, blender_edges_of(obj.data, result.edge_vertices[result.selected_edges]))
        self.report({"INFO"}, found_text(result))
        return {"FINISHED"}


class MESH_OT_tessarin_weld_duplicate_edges(ThresholdProperties, bpy.types.Operator):
    """Merge the vertices of the duplicate edges, end to end, and nothing else"""

    bl_idname = "mesh.tessarin_weld_duplicate_edges"
    bl_label = "Weld Duplicate Edges"
    bl_options = {"REGISTER", "UNDO"}

    poll = MESH_OT_tessarin_select_duplicate_edges.poll

    def execute(self, context):
        obj = context.active_object
        merged = 0
        for _ in range(WELD_ROUNDS):
            try:
                result = check_mesh(obj, self.threshold, self.relative)
            except (ValueError, MemoryError) as error:
                self.report({"ERROR"}, str(error))
                return {"CANCELLED"}
            if not len(result.pairs):
                break
            merged += weld_pairs(obj, result)
        self.report({"INFO"}, f"Welded : {merged} vertices merged. {found_text(result)}")
        return {"FINISHED"}


def weld_pairs(obj, result):
    """Merges each pair's vertex 0 with vertex 0 and vertex 1 with vertex 1
    (into the lowest-numbered of each group); returns how many were
    merged."""
    ends = result.edge_vertices[result.pairs]  # (P, 2 edges, 2 ends)
    parent = {}

    def root(v):
        while parent.get(v, v) != v:
            v = parent[v]
        return v

    for a, b in np.concatenate([ends[:, :, 0], ends[:, :, 1]]).tolist():
        ra, rb = root(a), root(b)
        if ra != rb:
            parent[max(ra, rb)] = min(ra, rb)
    bm = bmesh.from_edit_mesh(obj.data)
    bm.verts.ensure_lookup_table()
    targets = {bm.verts[v]: bm.verts[root(v)] for v in parent}
    bmesh.ops.weld_verts(bm, targetmap=targets)
    bmesh.update_edit_mesh(obj.data)
    return len(targets)


class VIEW3D_PT_tessarin(bpy.types.Panel):
    bl_label = "Duplicate Edges"
    bl_space_type = "VIEW_3D"
    bl_region_type = "UI"
    bl_category = "Tessarin"
    bl_context = "mesh_edit"

    def draw(self, context):
        settings = context.scene
        layout = self.layout
        layout.prop(settings, "tessarin_threshold")
        layout.prop(settings, "tessarin_relative")
        for operator in (MESH_OT_tessarin_select_duplicate_edges, MESH_OT_tessarin_weld_duplicate_edges):
            button = layout.operator(operator.bl_idname)
            button.threshold = settings.tessarin_threshold
            button.relative = settings.tessarin_relative


def draw_select_menu(self, context):
    self.layout.separator()
    self.layout.operator(MESH_OT_tessarin_select_duplicate_edges.bl_idname)


CLASSES = (
    MESH_OT_tessarin_select_duplicate_edges,
    MESH_OT_tessarin_weld_duplicate_edges,
    VIEW3D_PT_tessarin,
)


def register():
    for cls in CLASSES:
        bpy.utils.register_class(cls)
    bpy.types.Scene.tessarin_threshold = ThresholdProperties.__annotations__["threshold"]
    bpy.types.Scene.tessarin_relative = ThresholdProperties.__annotations__["relative"]
    bpy.types.VIEW3D_MT_select_edit_mesh.append(draw_select_menu)


def unregister():
    bpy.types.VIEW3D_MT_select_edit_mesh.remove(draw_select_menu)
    del bpy.types.Scene.tessarin_relative
    del bpy.types.Scene.tessarin_threshold
    for cls in reversed(CLASSES):
        bpy.utils.unregister_class(cls)
