"""The module's answers are tessarin-host's: every example and 1,000
generated meshes in every format, at several thresholds, checked by both."""

import glob
import json
import os
import subprocess

import numpy as np
import pytest

import meshes
import tessarin

HOST = os.environ["TESSARIN_HOST"]
EXAMPLES = os.environ["TESSARIN_EXAMPLES"]
EXTENSIONS = (".obj", ".off", ".ply", ".stl", ".gltf", ".glb")

# Each group of files is checked with these settings, by both.
SETTINGS = [
    ("default", {}, []),
    ("fine", {"threshold": 1e-4}, ["--threshold", "0.0001"]),
    ("coarse", {"threshold": 0.3}, ["--threshold", "0.3"]),
    ("very-coarse", {"threshold": 2.5}, ["--threshold", "2.5"]),
    ("relative", {"threshold_rel": 0.01}, ["--threshold-rel", "0.01"]),
    ("unjoined", {"join": False, "threshold": 0.01}, ["--no-join", "--threshold", "0.01"]),
]


def host_records(files, arguments):
    """tessarin-host's JSON records of `files`, by file."""
    completed = subprocess.run(
        [HOST, "--json", "--locations", "--max-locations", "100000000", *arguments, *files],
        capture_output=True,
        text=True,
    )
    assert completed.returncode in (0, 2), completed.stderr
    records = {}
    for line in completed.stdout.splitlines():
        record = json.loads(line)
        records.setdefault(record["file"], []).append(record)
    return records


def first_vertex_number(path):
    return 1 if path.lower().endswith(".obj") else 0


def place_of(edge):
    for kind in ("line", "face", "primitive"):
        if kind in edge:
            return (kind, edge[kind])
    return None


def compare(path, found, expected):
    assert [o.name for o in found] == [r["fullName"] for r in expected], path
    first = first_vertex_number(path)
    for object, record in zip(found, expected):
        where = f"{path}: {object.name}"
        assert object.edge_count == record["edges"], where
        assert object.edge_vertices.shape == (record["edges"], 2), where
        assert object.threshold == record["threshold"], where
        assert object.joined_vertices == record["joinedVertices"], where
        assert object.selected_edges.tolist() == record["selectedEdges"], where
        box = record["messageBox"]
        assert object.message == (box["text"] if box else None), where
        assert object.cancelled == record["cancelled"], where
        pairs = record.get("duplicates", [])
        assert record.get("duplicatesOmitted", 0) == 0, where
        assert object.pairs.shape == (len(pairs), 2), where
        assert object.pairs.tolist() == [[e["edge"] for e in p["edges"]] for p in pairs], where
        assert object.largest_differences.tolist() == [p["largestDifference"] for p in pairs], where
        assert object.places == [tuple(place_of(e) for e in p["edges"]) for p in pairs], where
        listed = [e["vertices"] for p in pairs for e in p["edges"]]
        edges = object.pairs.reshape(-1)
        assert (object.edge_vertices[edges] + first).tolist() == listed, where


def examples():
    return sorted(p for p in glob.glob(os.path.join(EXAMPLES, "*")) if p.endswith(EXTENSIONS))


@pytest.mark.parametrize("name,options,arguments", SETTINGS, ids=[s[0] for s in SETTINGS])
def test_every_example_as_the_host_checks_it(name, options, arguments):
    files = examples()
    assert len(files) >= 8
    expected = host_records(files, arguments)
    for path in files:
        compare(path, tessarin.check_file(path, **options), expected[path])


def generated_mesh(rng, k):
    kind = k % 4
    if kind == 0:
        return meshes.seam_grid(
            rng, int(rng.integers(2, 9)), int(rng.integers(1, 7)), float(rng.choice([0, 1e-4, 0.05]))
        )
    if kind == 1:
        return meshes.crowded_lattice(rng, int(rng.integers(5, 40)), float(rng.choice([0.5, 1.0])))
    if kind == 2:
        return meshes.doubled_soup(rng, int(rng.integers(3, 30)))
    parts = [meshes.seam_grid(rng, 3, 2, 1e-4), meshes.doubled_soup(rng, 6)]
    return meshes.named_parts(rng, parts)


@pytest.fixture(scope="module")
def generated_tree(tmp_path_factory):
    """1,000 meshes, spread over the formats and the groups of SETTINGS."""
    rng = np.random.default_rng(24)
    root = tmp_path_factory.mktemp("generated")
    groups = {name: [] for name, _, _ in SETTINGS}
    extensions = list(meshes.WRITERS)
    for k in range(1000):
        group = SETTINGS[k % len(SETTINGS)][0]
        extension = extensions[(k // len(SETTINGS)) % len(extensions)]
        write, keeps_polygons = meshes.WRITERS[extension]
        mesh = generated_mesh(rng, k)
        folder = root / group
        folder.mkdir(exist_ok=True)
        path = str(folder / f"mesh_{k:04d}.{extension}")
        write(mesh, path)
        groups[group].append(path)
    return groups


@pytest.mark.parametrize("name,options,arguments", SETTINGS, ids=[s[0] for s in SETTINGS])
def test_generated_meshes_as_the_host_checks_them(generated_tree, name, options, arguments):
    files = generated_tree[name]
    expected = host_records(files, arguments)
    results = tessarin.check_files(files, **options)
    found_pairs = 0
    for result in results:
        assert result.error is None, f"{result.file}: {result.error}"
        compare(result.file, result.objects, expected[result.file])
        found_pairs += sum(len(o.pairs) for o in result.objects)
    # The meshes are made to have duplicates: a comparison of empty answers
    # would prove nothing.
    assert found_pairs > len(files)
