"""examples/dask_check.py on a 4-worker LocalCluster gives tessarin-host's
records and summary."""

import json
import os
import re
import subprocess
import sys

import numpy as np

import meshes

HOST = os.environ["TESSARIN_HOST"]
EXAMPLE = os.path.join(os.environ["TESSARIN_EXAMPLES"], "dask_check.py")


def test_a_tree_on_a_local_cluster_gives_the_hosts_records(tmp_path):
    rng = np.random.default_rng(3)
    tree = tmp_path / "tree"
    for k in range(60):
        folder = tree / f"set_{k % 4}"
        folder.mkdir(parents=True, exist_ok=True)
        extension = ["obj", "off", "ply", "glb"][k % 4]
        write, _ = meshes.WRITERS[extension]
        write(meshes.seam_grid(rng, 3 + k % 5, 2, float(rng.choice([0, 1e-4, 0.01]))),
              str(folder / f"m{k:02d}.{extension}"))
    (tree / "notes.txt").write_text("not a mesh\n")
    (tree / "broken.obj").write_text("f 1 2 3\n")

    run = subprocess.run([sys.executable, EXAMPLE, str(tree), "--workers", "4"],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 2, run.stderr  # broken.obj
    lines = run.stdout.splitlines()
    ours = json.loads(lines[-1])
    rows = [line.split("\t") for line in lines[:-1]]

    summary = tmp_path / "summary.json"
    host = subprocess.run([HOST, "-j", "1", "--json", "--checks", "duplicate-edges",
                           "--summary-json", str(summary), str(tree)],
                          capture_output=True, text=True)
    assert host.returncode == 2
    records = [json.loads(line) for line in host.stdout.splitlines()]
    expected = []
    for r in records:
        text = r["messageBox"]["text"]
        found = re.search(r"Found : (\d+)", text)
        expected.append([r["file"], r["fullName"], str(r["edges"]),
                         found.group(1) if found else "0", text.splitlines()[-1]])
    assert [row for row in rows if row[1] != "-"] == expected
    assert [row[0] for row in rows if row[1] == "-"] == [str(tree / "broken.obj")]

    theirs = json.loads(summary.read_text())
    assert list(ours) == list(theirs)
    del ours["seconds"], theirs["seconds"]
    assert ours == theirs
    assert ours["filesChecked"] == 60 and ours["filesFailed"] == 1 and ours["filesSkipped"] == 1
    assert ours["duplicatePairs"] > 0
