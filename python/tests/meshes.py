"""Generated meshes for the tests, and writers for every format that
tessarin-host reads. Coordinates are float32 values, so that the formats
that store float32 (STL, glTF) keep them exactly."""

import json
import os
import struct

import numpy as np


class Mesh:
    """Vertices (N, 3), polygons as lists of corner indices, and object
    names with the index of each object's first polygon."""

    def __init__(self, vertices, polygons, objects=None):
        self.vertices = np.asarray(vertices, dtype=np.float32).astype(np.float64)
        self.polygons = [list(map(int, p)) for p in polygons]
        self.objects = objects or []

    def triangles(self):
        """Each polygon as a fan of triangles, for the formats of triangles."""
        return [[p[0], p[k], p[k + 1]] for p in self.polygons for k in range(1, len(p) - 1)]


def seam_grid(rng, columns, rows, offset):
    """A grid of quads cut along a seam: the right part has its own copies of
    the seam's vertices, moved by up to `offset`."""
    cut = int(rng.integers(1, columns))
    vertices, index = [], {}

    def vertex(x, y, side):
        key = (x, y, side)
        if key not in index:
            index[key] = len(vertices)
            jitter = rng.uniform(-offset, offset, 3) if side else np.zeros(3)
            vertices.append(np.array([x, y, 0.0]) * 0.25 + jitter)
        return index[key]

    polygons = []
    for x in range(columns):
        for y in range(rows):
            side = 1 if x >= cut else 0
            polygons.append(
                [vertex(x, y, side), vertex(x + 1, y, side), vertex(x + 1, y + 1, side),
                 vertex(x, y + 1, side)]
            )
    return Mesh(vertices, polygons)


def crowded_lattice(rng, count, spacing):
    """Polygons of 3 to 5 corners over vertices that crowd a few lattice
    points, each moved a little: many edges lie within a coarse threshold of
    many others, in both directions."""
    points = rng.integers(0, 3, size=(count, 3)) * spacing
    vertices = points + rng.normal(0, spacing / 20, size=(count, 3))
    polygons = []
    for _ in range(int(rng.integers(1, count))):
        size = int(rng.integers(3, 6))
        polygons.append(list(rng.choice(count, size=size, replace=False)))
    return Mesh(vertices, polygons)


def doubled_soup(rng, count):
    """Triangles, some copied (in the same or the reverse direction) with new
    vertices of nearly the same positions."""
    vertices = list(rng.uniform(-10, 10, size=(count, 3)))
    polygons = [list(rng.choice(count, size=3, replace=False)) for _ in range(count)]
    for polygon in list(polygons[: count // 2]):
        copy = []
        for corner in polygon:
            copy.append(len(vertices))
            vertices.append(vertices[corner] + rng.choice([0.0, 1e-5, 3e-4, 2e-3]))
        polygons.append(copy if rng.random() < 0.5 else copy[::-1])
    return Mesh(vertices, polygons)


def named_parts(rng, parts):
    """Several meshes as the named objects of one file."""
    vertices, polygons, objects = [], [], []
    for k, part in enumerate(parts):
        objects.append((f"part_{k}", len(polygons)))
        polygons.extend([[c + len(vertices) for c in p] for p in part.polygons])
        vertices.extend(part.vertices)
    return Mesh(vertices, polygons, objects)


def _number(value):
    return repr(float(value))


def write_obj(mesh, path):
    lines = [f"v {_number(x)} {_number(y)} {_number(z)}" for x, y, z in mesh.vertices]
    starts = dict((first, name) for name, first in mesh.objects)
    for k, polygon in enumerate(mesh.polygons):
        if k in starts:
            lines.append(f"o {starts[k]}")
        lines.append("f " + " ".join(str(c + 1) for c in polygon))
    _write(path, "\n".join(lines) + "\n")


def write_off(mesh, path):
    lines = ["OFF", f"{len(mesh.vertices)} {len(mesh.polygons)} 0"]
    lines += [f"{_number(x)} {_number(y)} {_number(z)}" for x, y, z in mesh.vertices]
    lines += [f"{len(p)} " + " ".join(map(str, p)) for p in mesh.polygons]
    _write(path, "\n".join(lines) + "\n")


def write_ply(mesh, path, binary):
    header = [
        "ply",
        "format binary_little_endian 1.0" if binary else "format ascii 1.0",
        f"element vertex {len(mesh.vertices)}",
        "property double x",
        "property double y",
        "property double z",
        f"element face {len(mesh.polygons)}",
        "property list uchar int vertex_indices",
        "end_header",
    ]
    head = ("\n".join(header) + "\n").encode()
    if binary:
        body = b"".join(struct.pack("<3d", *v) for v in mesh.vertices)
        body += b"".join(struct.pack(f"<B{len(p)}i", len(p), *p) for p in mesh.polygons)
    else:
        lines = [" ".join(_number(c) for c in v) for v in mesh.vertices]
        lines += [f"{len(p)} " + " ".join(map(str, p)) for p in mesh.polygons]
        body = ("\n".join(lines) + "\n").encode()
    _write(path, head + body)


def write_stl(mesh, path, binary):
    triangles = mesh.triangles()
    if binary:
        data = b"\0" * 80 + struct.pack("<I", len(triangles))
        for t in triangles:
            data += struct.pack("<3f", 0, 0, 0)
            for c in t:
                data += struct.pack("<3f", *mesh.vertices[c])
            data += b"\0\0"
        _write(path, data)
        return
    lines = ["solid generated"]
    for t in triangles:
        lines += ["facet normal 0 0 0", "outer loop"]
        lines += ["vertex " + " ".join(_number(c) for c in mesh.vertices[i]) for i in t]
        lines += ["endloop", "endfacet"]
    lines.append("endsolid generated")
    _write(path, "\n".join(lines) + "\n")


def _gltf_parts(mesh):
    triangles = mesh.triangles()
    positions = np.asarray(mesh.vertices, dtype="<f4").tobytes()
    indices = np.asarray(triangles, dtype="<u4").reshape(-1).tobytes()
    binary = positions + indices
    document = {
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": len(binary)}],
        "bufferViews": [
            {"buffer": 0, "byteOffset": 0, "byteLength": len(positions)},
            {"buffer": 0, "byteOffset": len(positions), "byteLength": len(indices)},
        ],
        "accessors": [
            {
                "bufferView": 0,
                "componentType": 5126,
                "count": len(mesh.vertices),
                "type": "VEC3",
                "min": [float(v) for v in mesh.vertices.min(axis=0)],
                "max": [float(v) for v in mesh.vertices.max(axis=0)],
            },
            {"bufferView": 1, "componentType": 5125, "count": 3 * len(triangles), "type": "SCALAR"},
        ],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "nodes": [{"mesh": 0}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }
    return document, binary


def write_gltf(mesh, path):
    document, binary = _gltf_parts(mesh)
    buffer_name = os.path.basename(path) + ".bin"
    document["buffers"][0]["uri"] = buffer_name
    _write(os.path.join(os.path.dirname(path), buffer_name), binary)
    _write(path, json.dumps(document))


def write_glb(mesh, path):
    document, binary = _gltf_parts(mesh)
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    chunks = struct.pack("<I4s", len(text), b"JSON") + text
    chunks += struct.pack("<I4s", len(binary), b"BIN\0") + binary
    _write(path, struct.pack("<4sII", b"glTF", 2, 12 + len(chunks)) + chunks)


# Each format's writer, by the extension of its files, and whether it keeps
# polygons of more than three corners and named objects.
WRITERS = {
    "obj": (write_obj, True),
    "off": (write_off, True),
    "ply": (lambda m, p: write_ply(m, p, binary=False), True),
    "binary.ply": (lambda m, p: write_ply(m, p, binary=True), True),
    "stl": (lambda m, p: write_stl(m, p, binary=False), False),
    "binary.stl": (lambda m, p: write_stl(m, p, binary=True), False),
    "gltf": (write_gltf, False),
    "glb": (write_glb, False),
}


def _write(path, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as out:
        out.write(data)
