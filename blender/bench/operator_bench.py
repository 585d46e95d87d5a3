"""The add-on's Select Duplicate Edges against Blender's own merge by
distance (bpy.ops.mesh.remove_doubles, on a copy of the object) on one
mesh, alternately, ROUNDS times each, in one Blender run. Prints each run's
seconds and the medians.

    BLENDER_USER_SCRIPTS=$(mktemp -d) blender -b --factory-startup \\
        --python blender/bench/operator_bench.py -- \\
        build/tessarin_blender.zip MESH.obj [ROUNDS]
"""

import statistics
import sys
import time

import bpy

arguments = sys.argv[sys.argv.index("--") + 1 :]
zip_path, mesh_path = arguments[:2]
rounds = int(arguments[2]) if len(arguments) > 2 else 5
bpy.ops.preferences.addon_install(filepath=zip_path)
bpy.ops.preferences.addon_enable(module="tessarin_blender")

bpy.ops.object.select_all(action="SELECT")
bpy.ops.object.delete()
bpy.ops.wm.obj_import(filepath=mesh_path, forward_axis="Y", up_axis="Z")
original = [o for o in bpy.context.scene.objects if o.type == "MESH"][0]
print(f"{original.name}: {len(original.data.vertices)} vertices, {len(original.data.edges)} edges")


def activate(obj):
    if bpy.context.object is not None and bpy.context.object.mode != "OBJECT":
        bpy.ops.object.mode_set(mode="OBJECT")
    for other in bpy.context.scene.objects:
        other.select_set(other == obj)
    bpy.context.view_layer.objects.active = obj


def select_duplicates():
    activate(original)
    bpy.ops.object.mode_set(mode="EDIT")
    start = time.monotonic()
    bpy.ops.mesh.tessarin_select_duplicate_edges(threshold=0.001)
    return time.monotonic() - start


def remove_doubles_on_a_copy():
    activate(original)
    copy = original.copy()
    copy.data = original.data.copy()
    bpy.context.scene.collection.objects.link(copy)
    activate(copy)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    start = time.monotonic()
    bpy.ops.mesh.remove_doubles(threshold=0.001)
    seconds = time.monotonic() - start
    bpy.ops.object.mode_set(mode="OBJECT")
    bpy.data.objects.remove(copy)
    return seconds


times = {"mesh.tessarin_select_duplicate_edges": [], "mesh.remove_doubles (copy)": []}
for _ in range(rounds):
    times["mesh.tessarin_select_duplicate_edges"].append(select_duplicates())
    times["mesh.remove_doubles (copy)"].append(remove_doubles_on_a_copy())
for name, seconds in times.items():
    runs = " ".join(f"{s:.3f}" for s in seconds)
    print(f"{name:40s} median {statistics.median(seconds):.3f} s  ({runs})")
