#!/usr/bin/python3
"""The module against tessarin-host, whole processes side by side,
alternately, ROUNDS times each: check_file on the 1M-edge seam file of
make_bench_meshes, and check_files(jobs=15) against tessarin-host -j 15 on a
tree of 1,000 files of 20,000 edges (the tree of bench/asset_tree_bench).
The module lists every pair with its places, as --json --locations does.
Prints each run's seconds and the medians.

    PYTHONPATH=build/python python/bench/module_bench.py [BUILD] [ROUNDS]
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
host = os.path.join(build, "tessarin-host")
python = "/usr/bin/python3"
env = dict(os.environ, PYTHONPATH=os.path.join(build, "python"))


def timed(command):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, env=env)
    return time.monotonic() - start


def compare(title, commands):
    times = {name: [] for name in commands}
    for _ in range(rounds):
        for name, command in commands.items():
            times[name].append(timed(command))
    print(title)
    for name, seconds in times.items():
        runs = " ".join(f"{s:.3f}" for s in seconds)
        print(f"  {name:48s} median {statistics.median(seconds):.3f} s  ({runs})")


def write_tree(folder):
    """1,000 OBJ files: ten grids of 100 x 100 quads with an unwelded middle
    seam, under many names (hard links), as bench/asset_tree_bench makes."""
    import math

    n, half = 100, 50
    for variant in range(10):
        lines = []
        for part in range(2):
            for j in range(n + 1):
                for i in range(half + 1):
                    x = (part * half + i) * 0.01
                    z = 0.05 * math.sin(x * 7 + variant) * math.cos(j * 0.07)
                    lines.append(f"v {x:.6f} {j * 0.01:.6f} {z:.6f}")
        for part in range(2):
            base = part * (n + 1) * (half + 1)
            for j in range(n):
                for i in range(half):
                    a = base + j * (half + 1) + i + 1
                    lines.append(f"f {a} {a + 1} {a + half + 2} {a + half + 1}")
        with open(os.path.join(folder, f"mesh{variant}.obj"), "w") as out:
            out.write("\n".join(lines) + "\n")
    for k in range(1000):
        os.link(os.path.join(folder, f"mesh{k % 10}.obj"), os.path.join(folder, f"f{k:04d}.obj"))
    for variant in range(10):
        os.remove(os.path.join(folder, f"mesh{variant}.obj"))


with tempfile.TemporaryDirectory() as scratch:
    subprocess.run([os.path.join(build, "make_bench_meshes"), scratch], check=True,
                   stdout=subprocess.DEVNULL)
    seam = os.path.join(scratch, "seam.obj")
    compare(f"1M-edge seam file, {rounds} rounds, alternating", {
        "tessarin-host seam.obj": [host, "--quiet", seam],
        "tessarin-host --json --locations seam.obj": [host, "--json", "--locations",
                                                     "--max-locations", "100000000", seam],
        "python3: import tessarin": [python, "-c", "import tessarin"],
        "python3: import tessarin; check_file(seam.obj)": [
            python, "-c", "import sys, tessarin; tessarin.check_file(sys.argv[1])", seam],
    })
    tree = os.path.join(scratch, "tree")
    os.mkdir(tree)
    write_tree(tree)
    compare(f"1,000 files of 20,000 edges, {rounds} rounds, alternating", {
        "tessarin-host -j 15 --quiet tree": [host, "-j", "15", "--quiet", tree],
        # What the module gives: every pair, placed.
        "tessarin-host -j 15 --json --locations tree": [host, "-j", "15", "--json", "--locations",
                                                        "--max-locations", "100000000", tree],
        "python3: check_files(files, jobs=15)": [
            python, "-c",
            "import sys, tessarin; tessarin.check_files(tessarin.list_files([sys.argv[1]])[0], jobs=15)",
            tree],
    })
