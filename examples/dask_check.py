#!/usr/bin/python3
"""Checks a tree of mesh files on a Dask cluster, one task per file.

    examples/dask_check.py TREE [--workers N] [--scheduler ADDRESS]

Without --scheduler it starts a LocalCluster of N workers on this machine;
with it, the tasks go to that scheduler's workers, each of which needs the
tessarin module. Prints one line per object (file, object, edges, duplicate
pairs, message), then the run's summary as tessarin-host --checks
duplicate-edges --summary-json writes it: one JSON object, on the last line. Exits 2 when a file could not
be checked, 0 otherwise.
"""

import argparse
import json
import sys
import time

import tessarin
from dask.distributed import Client, LocalCluster


def check_one(path):
    """One task: one file's check, as check_files gives it."""
    (result,) = tessarin.check_files([path])
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tree", nargs="+", help="folders and mesh files to check")
    parser.add_argument("--workers", type=int, default=4, help="workers of the LocalCluster")
    parser.add_argument("--scheduler", help="address of a running scheduler, e.g. tcp://host:8786")
    arguments = parser.parse_args()

    start = time.monotonic()
    files, problems, skipped = tessarin.list_files(arguments.tree)
    if arguments.scheduler:
        client = Client(arguments.scheduler)
        cluster = None
    else:
        # One thread a worker: the host in each worker process checks one
        # file at a time.
        cluster = LocalCluster(
            n_workers=arguments.workers, threads_per_worker=1, processes=True,
            dashboard_address=None,
        )
        client = Client(cluster)
    try:
        futures = client.map(check_one, files, pure=False)
        # In the order of the files; the entries that could not be checked
        # first.
        results = problems + client.gather(futures)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()

    for result in results:
        if result.error is not None:
            print(f"{result.file}\t-\t-\t-\terror: {result.error}")
        for obj in result.objects:
            found = (obj.message or "").splitlines()[-1] if obj.message else ""
            print(f"{result.file}\t{obj.name}\t{obj.edge_count}\t{len(obj.pairs)}\t{found}")
    summary = tessarin.summary(results, seconds=time.monotonic() - start, files_skipped=skipped)
    print(json.dumps(summary))
    return 2 if summary["filesFailed"] else 0


if __name__ == "__main__":
    sys.exit(main())
