"""tessarin's functions: arrays checked as files are, errors that say what is
wrong, many files in processes, Ctrl-C, the summary."""

import json
import os
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest

import meshes
import tessarin

HOST = os.environ["TESSARIN_HOST"]
EXAMPLES = os.environ["TESSARIN_EXAMPLES"]
SPLIT_SEAM = os.path.join(EXAMPLES, "split_seam.obj")


def obj_arrays(path):
    """The vertices and flat polygons of a one-object OBJ file."""
    vertices, corners, sizes = [], [], []
    for line in open(path):
        words = line.split()
        if words[:1] == ["v"]:
            vertices.append([float(w) for w in words[1:4]])
        elif words[:1] == ["f"]:
            corners += [int(w) - 1 for w in words[1:]]
            sizes.append(len(words) - 1)
    return np.array(vertices), np.array(corners), np.array(sizes)


def test_arrays_are_checked_as_their_file_is():
    vertices, corners, sizes = obj_arrays(SPLIT_SEAM)
    (from_file,) = tessarin.check_file(SPLIT_SEAM)
    found = tessarin.find_duplicate_edges(vertices, corners, sizes, name="split_seam")
    assert found.message == from_file.message
    assert found.pairs.tolist() == from_file.pairs.tolist() == [[1, 10], [4, 13]]
    assert found.edge_vertices.tolist() == from_file.edge_vertices.tolist()
    assert found.selected_edges.tolist() == from_file.selected_edges.tolist()
    assert found.places == [(None, None), (None, None)]
    assert from_file.places == [(("line", 22), ("line", 24)), (("line", 23), ("line", 25))]
    # Quads as an (F, 4) array give the same.
    square = tessarin.find_duplicate_edges(vertices, corners.reshape(-1, 4), name="split_seam")
    assert square.pairs.tolist() == found.pairs.tolist()


def test_edge_numbering_is_the_hosts_with_vertex_0_the_lower_end():
    # Two triangles sharing the edge 1-2: it is numbered once, where it first
    # appears, from vertex 1 to vertex 2 although the second runs it 2 to 1.
    vertices = [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]]
    found = tessarin.find_duplicate_edges(vertices, [[0, 1, 2], [2, 1, 3]])
    assert found.edge_vertices.tolist() == [[0, 1], [1, 2], [0, 2], [1, 3], [2, 3]]
    assert found.edge_count == 5


def test_threshold_absolute_and_relative():
    vertices, corners, sizes = obj_arrays(SPLIT_SEAM)
    moved = vertices.copy()
    moved[6:] += 0.01  # the right column's seam copies, 0.01 away
    loose = tessarin.find_duplicate_edges(moved, corners, sizes, threshold=0.02)
    tight = tessarin.find_duplicate_edges(moved, corners, sizes, threshold=0.005)
    assert len(loose.pairs) == 2 and len(tight.pairs) == 0
    # The box runs from (0, 0, 0) to (2.01, 2.01, 0.01): 1% of its diagonal
    # is 0.0284.
    relative = tessarin.find_duplicate_edges(moved, corners, sizes, threshold_rel=0.01)
    assert relative.threshold == pytest.approx(0.01 * np.sqrt(2 * 2.01**2 + 0.01**2))
    assert len(relative.pairs) == 2


BAD_ARRAYS = [
    ("vertices of two coordinates", np.zeros((4, 2)), [[0, 1, 2]], None, "vertices must be an"),
    ("vertices flat", np.zeros(12), [[0, 1, 2]], None, "vertices must be an"),
    ("text vertices", np.array([["a"] * 3] * 3), [[0, 1, 2]], None, "real numbers"),
    ("faces flat without sizes", np.zeros((4, 3)), [0, 1, 2], None, "faces must be an"),
    ("corner past the vertices", np.zeros((3, 3)), [[0, 1, 3]], None, "corner index 3"),
    ("negative corner", np.zeros((3, 3)), [[0, -1, 2]], None, "corner index -1"),
    ("float corners", np.zeros((3, 3)), [[0.0, 1.0, 2.0]], None, "faces must be integers"),
    ("a polygon of two corners", np.zeros((3, 3)), [[0, 1]], None, "at least 3 corners"),
    ("sizes that do not add up", np.zeros((4, 3)), [0, 1, 2, 3], [3], "add up to 3"),
    ("sizes of zero", np.zeros((4, 3)), [0, 1, 2], [3, 0], "at least 3 corners"),
]


@pytest.mark.parametrize("name,vertices,faces,sizes,message", BAD_ARRAYS, ids=[c[0] for c in BAD_ARRAYS])
def test_bad_arrays_raise_value_error(name, vertices, faces, sizes, message):
    with pytest.raises(ValueError, match=message):
        tessarin.find_duplicate_edges(vertices, faces, sizes)


BAD_THRESHOLDS = [
    ("NaN", {"threshold": float("nan")}),
    ("zero", {"threshold": 0}),
    ("negative", {"threshold": -0.5}),
    ("infinite", {"threshold": float("inf")}),
    ("text", {"threshold": "tiny"}),
    ("relative NaN", {"threshold_rel": float("nan")}),
    ("relative zero", {"threshold_rel": 0.0}),
    ("both", {"threshold": 0.1, "threshold_rel": 0.1}),
]


@pytest.mark.parametrize("name,options", BAD_THRESHOLDS, ids=[c[0] for c in BAD_THRESHOLDS])
def test_bad_thresholds_raise_value_error(name, options):
    with pytest.raises(ValueError):
        tessarin.check_file(SPLIT_SEAM, **options)
    with pytest.raises(ValueError):
        tessarin.find_duplicate_edges(np.zeros((3, 3)), [[0, 1, 2]], **options)
    with pytest.raises(ValueError):
        tessarin.check_files([SPLIT_SEAM], **options)


MALFORMED = [
    ("face of an unknown vertex", "bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", 4),
    ("OFF count that is no number", "bad.off", "OFF\n3 x 0\n", 2),
    ("not UTF-8", "bad.obj", "v 0 0 0\n\xff\n", 2),
    ("no such format", "mesh.txt", "v 0 0 0\n", 0),
]


@pytest.mark.parametrize("name,file,text,line", MALFORMED, ids=[c[0] for c in MALFORMED])
def test_malformed_files_raise_mesh_file_error_with_file_and_line(tmp_path, name, file, text, line):
    path = tmp_path / file
    path.write_bytes(text.encode("latin-1"))
    with pytest.raises(tessarin.MeshFileError) as raised:
        tessarin.check_file(path)
    assert raised.value.file == str(path)
    assert raised.value.line == line
    assert str(path) in str(raised.value)
    # The host says the same.
    host = subprocess.run([HOST, str(path)], capture_output=True, text=True)
    assert host.returncode == 2 and raised.value.message in host.stderr


def test_a_missing_file_is_a_mesh_file_error_and_check_files_goes_on(tmp_path):
    missing = str(tmp_path / "missing.obj")
    with pytest.raises(tessarin.MeshFileError, match="cannot open"):
        tessarin.check_file(missing)
    results = tessarin.check_files([missing, SPLIT_SEAM])
    assert isinstance(results[0].error, tessarin.MeshFileError) and not results[0].objects
    assert results[1].error is None and len(results[1].objects[0].pairs) == 2


def test_reader_warnings_are_python_warnings(tmp_path):
    path = tmp_path / "warned.obj"
    path.write_text("v 0 0 0\nv 1 0 0\nv 0 1 0\nzzz 3\nf 1 2 3\n")
    with pytest.warns(tessarin.MeshFileWarning, match="line 4"):
        tessarin.check_file(path)


def test_jobs_give_the_results_of_one_process_in_order(tmp_path):
    rng = np.random.default_rng(7)
    paths = []
    for k in range(40):
        path = str(tmp_path / f"m{k:02d}.obj")
        meshes.write_obj(meshes.seam_grid(rng, 4, 3, 1e-4), path)
        paths.append(path)
    paths.insert(5, str(tmp_path / "missing.obj"))
    serial = tessarin.check_files(paths, jobs=1)
    parallel = tessarin.check_files(paths, jobs=4)
    assert [r.file for r in parallel] == paths
    assert isinstance(parallel[5].error, tessarin.MeshFileError)
    for one, many in zip(serial, parallel):
        assert [o.pairs.tolist() for o in one.objects] == [o.pairs.tolist() for o in many.objects]
    with pytest.raises(ValueError):
        tessarin.check_files(paths, jobs=0)


def test_summary_has_the_keys_and_counts_of_the_hosts(tmp_path):
    files, problems, skipped = tessarin.list_files([EXAMPLES])
    results = problems + tessarin.check_files(files)
    ours = tessarin.summary(results, files_skipped=skipped)
    summary = tmp_path / "summary.json"
    # The module checks duplicate edges alone, as --checks duplicate-edges does.
    subprocess.run([HOST, "--quiet", "--checks", "duplicate-edges", "--summary-json", str(summary),
                    EXAMPLES], capture_output=True)
    theirs = json.loads(summary.read_text())
    assert list(ours) == list(theirs)
    del ours["seconds"], theirs["seconds"]
    assert ours == theirs and ours["duplicatePairs"] > 0


def test_results_survive_pickling():
    import pickle

    (result,) = tessarin.check_file(SPLIT_SEAM)
    copy = pickle.loads(pickle.dumps(result))
    assert copy.pairs.tolist() == result.pairs.tolist() and copy.message == result.message


def test_the_check_runs_without_pythons_lock(tmp_path):
    import threading

    path = str(tmp_path / "big.obj")
    meshes.write_obj(meshes.seam_grid(np.random.default_rng(1), 300, 300, 1e-4), path)
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    start = time.monotonic()
    tessarin.check_file(path)
    end = time.monotonic()
    done.set()
    ticker.join()
    # The other thread kept running during the check.
    assert len([t for t in ticks if start < t < end]) > 5


INTERRUPTED = textwrap.dedent(
    """
    import sys, tessarin
    print("checking", flush=True)
    try:
        tessarin.check_files(sys.argv[1:])
    except KeyboardInterrupt:
        print("interrupted", flush=True)
        # The host is fit for another check.
        print(len(tessarin.check_file(sys.argv[1])[0].pairs), flush=True)
    """
)


# Early, Ctrl-C comes while the workers start; later, while they check.
@pytest.mark.parametrize("delay", [0.05, 1.0])
@pytest.mark.parametrize("jobs", [1, 3])
def test_ctrl_c_cancels_check_files_cleanly(tmp_path, jobs, delay):
    path = str(tmp_path / "big.obj")
    meshes.write_obj(meshes.seam_grid(np.random.default_rng(2), 200, 200, 0), path)
    script = INTERRUPTED.replace("check_files(sys.argv[1:])", f"check_files(sys.argv[1:], jobs={jobs})")
    process = subprocess.Popen(
        [sys.executable, "-c", script] + [path] * 200, stdout=subprocess.PIPE, text=True
    )
    assert process.stdout.readline() == "checking\n"
    time.sleep(delay)
    process.send_signal(signal.SIGINT)
    out, _ = process.communicate(timeout=120)
    assert process.returncode == 0, out
    assert out.splitlines()[0] == "interrupted"
    assert int(out.splitlines()[1]) > 0
