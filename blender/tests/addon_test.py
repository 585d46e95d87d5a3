"""Runs in Blender (run_blender_test.sh): installs the add-on from its zip,
imports each OBJ example, and requires the edges that
mesh.tessarin_select_duplicate_edges selects to be, by their vertex
positions, those of the pairs tessarin-host finds; then welds, and requires
a second check to find none, with only the pairs' vertices merged."""

import glob
import json
import os
import subprocess
import sys

import bpy

zip_path, examples = sys.argv[sys.argv.index("--") + 1 :]
bpy.ops.preferences.addon_install(filepath=zip_path)
bpy.ops.preferences.addon_enable(module="tessarin_blender")
import tessarin_blender  # noqa: E402  (installed just above)

HOST = os.environ["TESSARIN_HOST"]


def rounded(position):
    return tuple(round(float(c), 5) for c in position)


def host_duplicates(path):
    """The host's duplicate edges of the file, each as the set of its two
    ends' positions, and each object's last message line."""
    positions = [
        [float(w) for w in line.split()[1:4]] for line in open(path) if line.startswith("v ")
    ]
    run = subprocess.run([HOST, "--json", "--locations", path], capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    edges, messages = set(), {}
    for line in run.stdout.splitlines():
        record = json.loads(line)
        messages[record["object"]] = record["messageBox"]["text"].splitlines()[-1]
        for pair in record.get("duplicates", []):
            for edge in pair["edges"]:
                v0, v1 = edge["vertices"]
                edges.add(frozenset((rounded(positions[v0 - 1]), rounded(positions[v1 - 1]))))
    return edges, messages


def selected_edges(obj):
    bpy.ops.object.mode_set(mode="OBJECT")
    mesh = obj.data
    return {
        frozenset(rounded(mesh.vertices[v].co) for v in edge.vertices)
        for edge in mesh.edges
        if edge.select
    }


def in_edit_mode(obj):
    bpy.ops.object.mode_set(mode="OBJECT")
    for other in bpy.context.scene.objects:
        other.select_set(other == obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode="EDIT")


def check_example(path):
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    bpy.ops.wm.obj_import(filepath=path, forward_axis="Y", up_axis="Z")
    objects = [o for o in bpy.context.scene.objects if o.type == "MESH"]
    expected, messages = host_duplicates(path)
    found = set()
    for obj in objects:
        in_edit_mode(obj)
        assert bpy.ops.mesh.tessarin_select_duplicate_edges() == {"FINISHED"}
        result = tessarin_blender.check_mesh(obj, tessarin_blender.tessarin.DEFAULT_THRESHOLD, False)
        text = tessarin_blender.found_text(result)
        assert text in messages.values(), (path, text, messages)
        found |= selected_edges(obj)
    assert found == expected, (path, found, expected)

    for obj in objects:
        in_edit_mode(obj)
        result = tessarin_blender.check_mesh(obj, tessarin_blender.tessarin.DEFAULT_THRESHOLD, False)
        vertices, faces = len(obj.data.vertices), len(obj.data.polygons)
        ends = {int(v) for v in result.edge_vertices[result.pairs].reshape(-1)}
        assert bpy.ops.mesh.tessarin_weld_duplicate_edges() == {"FINISHED"}
        bpy.ops.mesh.tessarin_select_duplicate_edges()
        assert selected_edges(obj) == set(), path
        # Each pair's two edges become one: half of their ends are merged,
        # and no other vertex and no face goes.
        assert len(obj.data.vertices) == vertices - len(ends) // 2, path
        assert len(obj.data.polygons) == faces, path
    print(f"ok: {os.path.basename(path)}: {len(expected)} duplicate edges")


def check_relative_threshold():
    bpy.ops.object.select_all(action="SELECT")
    bpy.ops.object.delete()
    bpy.ops.wm.obj_import(
        filepath=os.path.join(examples, "split_seam.obj"), forward_axis="Y", up_axis="Z"
    )
    obj = [o for o in bpy.context.scene.objects if o.type == "MESH"][0]
    in_edit_mode(obj)
    assert bpy.ops.mesh.tessarin_select_duplicate_edges(threshold=0.01, relative=True) == {"FINISHED"}
    assert len(selected_edges(obj)) == 2


files = sorted(glob.glob(os.path.join(examples, "*.obj")))
assert len(files) >= 4, files
for example in files:
    check_example(example)
check_relative_threshold()
print("ok: the add-on's selections and welds are tessarin-host's pairs")
