"""Duplicate edges in polygon meshes, found by the Tessarin plug-in.

The module loads the plug-in into the stand-in host that ``tessarin-host``
runs, and checks meshes there: the answers are the plug-in's own, object by
object, as ``tessarin-host --json --locations`` gives them.

    import tessarin
    for result in tessarin.check_file("examples/split_seam.obj"):
        print(result.name, result.message)
        for (a, b), places in zip(result.pairs, result.places):
            print(f"  edge {a} and edge {b}, at {places}")

Two edges are duplicates when their vertex 0 positions and their vertex 1
positions differ by strictly less than the threshold in each coordinate.
"""

import math
import os
import threading
import warnings

import numpy as np

from . import _tessarin

__all__ = [
    "MeshFileError",
    "MeshFileWarning",
    "ObjectResult",
    "FileResult",
    "check_file",
    "check_files",
    "find_duplicate_edges",
    "list_files",
    "summary",
    "DEFAULT_THRESHOLD",
]


class MeshFileError(Exception):
    """A mesh file that cannot be read, or that is malformed.

    ``file`` is the file as named, ``line`` the line to blame (0 when no one
    line is), ``message`` what is wrong.
    """

    def __init__(self, file, line, message):
        super().__init__(file, line, message)
        self.file = file
        self.line = line
        self.message = message

    def __str__(self):
        where = f"{self.file}:{self.line}" if self.line else self.file
        return f"{where}: {self.message}"


class MeshFileWarning(UserWarning):
    """What the reader passed over in a file, or what the check warned of."""


class ObjectResult:
    """One object's check: what the plug-in found and reported.

    Attributes:
        name: the object's full name in the host's scene.
        edge_count: its edges, numbered as the host numbers them: polygons in
            order, each polygon's corners in order, each edge once.
        threshold: the threshold the command ran with.
        joined_vertices: vertices joined into an earlier one of the same
            position while reading (STL, glTF), 0 otherwise.
        edge_vertices: ``(E, 2)`` int64 array, each edge's vertex 0 and
            vertex 1 as positions in the file's (or the arrays') vertices,
            from 0; vertex 0 is the lower-numbered end.
        pairs: ``(P, 2)`` int64 array of duplicate pairs of edges, each pair
            once, the earlier edge first, in the order ``--locations`` lists
            them.
        largest_differences: ``(P,)`` float64 array, the largest of each
            pair's six coordinate differences.
        places: for each pair, the places of its two edges' first faces, each
            ``("line", n)``, ``("face", n)`` (binary data, from 1),
            ``("primitive", "/meshes/0/primitives/0")`` (glTF), or None.
        selected_edges: int64 array, the edges the command selected,
            ascending.
        message: the text of the command's message box, e.g.
            ``"Found : 2 duplicate edge[s]."``; None when it showed none.
        cancelled: the scan was cancelled (Ctrl-C) and what it found is
            partial.
        error: the error the run logged, or None.
    """

    __slots__ = (
        "name",
        "edge_count",
        "threshold",
        "joined_vertices",
        "edge_vertices",
        "pairs",
        "largest_differences",
        "places",
        "selected_edges",
        "message",
        "cancelled",
        "error",
    )

    def __init__(self, fields):
        for key in self.__slots__:
            setattr(self, key, fields[key])

    def __getstate__(self):
        return {key: getattr(self, key) for key in self.__slots__}

    def __setstate__(self, state):
        self.__init__(state)

    def __repr__(self):
        return (
            f"ObjectResult(name={self.name!r}, edge_count={self.edge_count}, "
            f"pairs={len(self.pairs)}, message={self.message!r})"
        )


class FileResult:
    """One file of check_files: its objects' results, or why it failed.

    Attributes:
        file: the file as named.
        objects: a list of ObjectResult, in file order (empty when it failed).
        error: a MeshFileError (or a MemoryError), or None when the file
            was checked.
        warnings: what the reader passed over, a text each.
    """

    __slots__ = ("file", "objects", "error", "warnings", "_outcome")

    def __init__(self, file, objects, error, warnings_, outcome):
        self.file = file
        self.objects = objects
        self.error = error
        self.warnings = warnings_
        self._outcome = outcome

    def __getstate__(self):
        return {key: getattr(self, key) for key in self.__slots__}

    def __setstate__(self, state):
        for key, value in state.items():
            setattr(self, key, value)

    def __repr__(self):
        return f"FileResult(file={self.file!r}, objects={len(self.objects)}, error={self.error!r})"


_PLUGIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Tessarin.so")
_tessarin.load_plugin(_PLUGIN)

#: The command's own default threshold, as the plug-in defines it.
DEFAULT_THRESHOLD = _tessarin.default_threshold()


def _threshold_arguments(threshold, threshold_rel):
    if threshold is not None and threshold_rel is not None:
        raise ValueError("give threshold or threshold_rel, not both")
    for name, value in (("threshold", threshold), ("threshold_rel", threshold_rel)):
        if value is None:
            continue
        try:
            number = float(value)
        except (TypeError, ValueError):
            raise ValueError(f"{name} must be a number, not {value!r}") from None
        if math.isnan(number) or not number > 0 or math.isinf(number):
            raise ValueError(f"{name} must be a positive finite number, not {value!r}")
    return (
        None if threshold is None else float(threshold),
        None if threshold_rel is None else float(threshold_rel),
    )


def _in_main_thread():
    return threading.current_thread() is threading.main_thread()


def _file_result(found):
    error = None
    if found["out_of_memory"]:
        error = MemoryError(f"{found['file']}: its mesh does not fit in memory")
    elif found["problem"] is not None:
        error = MeshFileError(found["file"], found["line"], found["problem"])
    objects = [ObjectResult(o) for o in found["objects"]]
    return FileResult(found["file"], objects, error, list(found["warnings"]), found["outcome"])


def _check_serial(paths, threshold, threshold_rel, join, in_worker=False):
    # A worker among others reads each file with one thread, as
    # tessarin-host's jobs do; alone, with one for each processor.
    found, interrupted = _tessarin.check_files(
        [os.fspath(p) for p in paths],
        threshold,
        threshold_rel,
        bool(join),
        1 if in_worker else 0,
        not in_worker and _in_main_thread(),
    )
    if interrupted:
        raise KeyboardInterrupt
    return [_file_result(f) for f in found]


def check_file(path, threshold=None, threshold_rel=None, join=True):
    """Checks one mesh file, as ``tessarin-host --json --locations`` does.

    Args:
        path: an OBJ, OFF, PLY, STL, glTF or GLB file.
        threshold: the command's threshold; None for its default
            (DEFAULT_THRESHOLD).
        threshold_rel: instead, this fraction of each object's bounding box
            diagonal (``--threshold-rel``).
        join: join vertices of the same position in formats that store each
            polygon's own (STL, glTF); False is ``--no-join``.

    Returns:
        A list of ObjectResult, one per object, in file order.

    Raises:
        MeshFileError: the file cannot be read or is malformed (with its line).
        MemoryError: its mesh does not fit in memory.
        ValueError: a threshold that is not a positive finite number.
        KeyboardInterrupt: Ctrl-C during the check, which stops it.
    """
    threshold, threshold_rel = _threshold_arguments(threshold, threshold_rel)
    (result,) = _check_serial([path], threshold, threshold_rel, join)
    for text in result.warnings:
        warnings.warn(text, MeshFileWarning, stacklevel=2)
    if result.error is not None:
        raise result.error
    return result.objects


def _serve_batches(connection):
    # A worker: checks each batch it is sent, until it is sent None. Ctrl-C
    # at a terminal reaches the workers too: the caller's process takes it,
    # and ends them.
    import signal

    signal.signal(signal.SIGINT, signal.SIG_IGN)
    while True:
        arguments = connection.recv()
        if arguments is None:
            return
        paths, threshold, threshold_rel, join = arguments
        try:
            answer = (True, _check_serial(paths, threshold, threshold_rel, join, in_worker=True))
        except Exception as error:
            answer = (False, error)
        connection.send(answer)


def check_files(paths, jobs=1, threshold=None, threshold_rel=None, join=True):
    """Checks many files, ``jobs`` at once, each as check_file does.

    The host runs one check at a time in a process: with ``jobs`` above 1 the
    files are shared among that many worker processes (each with its own
    host), as ``tessarin-host -j`` does. The checks run without Python's lock.

    Returns:
        A list of FileResult, one per path, in order: a file that cannot be
        read has its ``error`` set instead of raising, so that one bad file
        does not stop the others.

    Raises:
        ValueError: a bad threshold, or jobs below 1.
        KeyboardInterrupt: Ctrl-C, which cancels the check under way and
            the files not yet checked; worker processes are ended.
    """
    threshold, threshold_rel = _threshold_arguments(threshold, threshold_rel)
    paths = [os.fspath(p) for p in paths]
    if not isinstance(jobs, int) or jobs < 1:
        raise ValueError(f"jobs must be a whole number of at least 1, not {jobs!r}")
    jobs = min(jobs, len(paths))
    if jobs <= 1:
        return _check_serial(paths, threshold, threshold_rel, join)
    return _check_in_processes(paths, jobs, threshold, threshold_rel, join)


def _check_in_processes(paths, jobs, threshold, threshold_rel, join):
    import multiprocessing
    from multiprocessing.connection import wait

    # Small batches, handed out as workers come free: a large file does not
    # hold up the files after it.
    batch = max(1, min(16, len(paths) // (jobs * 8)))
    batches = [(paths[k : k + batch], threshold, threshold_rel, join) for k in range(0, len(paths), batch)]
    # A fresh process for each worker: the host and its plug-in are the
    # process's own, and a fork of a process with threads is unsafe. Each
    # worker has a pipe of its own, and no lock is shared, so that an
    # interrupt can end the workers wherever they are.
    context = multiprocessing.get_context("forkserver")
    workers = []
    busy = {}
    try:
        for _ in range(jobs):
            ours, theirs = context.Pipe()
            process = context.Process(target=_serve_batches, args=(theirs,), daemon=True)
            process.start()
            theirs.close()
            workers.append((process, ours))
        results = [None] * len(batches)
        handed = 0

        def hand_next(connection):
            nonlocal handed
            if handed < len(batches):
                connection.send(batches[handed])
                busy[connection] = handed
                handed += 1

        for _, connection in workers:
            hand_next(connection)
        while busy:
            for connection in wait(list(busy)):
                try:
                    checked, answer = connection.recv()
                except EOFError:
                    raise RuntimeError("a worker process checking files ended without answering")
                if not checked:
                    raise answer
                results[busy.pop(connection)] = answer
                hand_next(connection)
        for _, connection in workers:
            connection.send(None)
        return [found for checked in results for found in checked]
    finally:
        for process, connection in workers:
            # Told to stop, a worker ends by itself; one still checking is
            # ended here.
            if not busy:
                process.join(timeout=5)
            if process.is_alive():
                process.terminate()
            process.join()
            connection.close()


def find_duplicate_edges(
    vertices, faces, face_sizes=None, threshold=None, threshold_rel=None, name="mesh"
):
    """Checks a mesh already in memory, as one object.

    Args:
        vertices: ``(N, 3)`` float array of positions.
        faces: an ``(F, k)`` int array, a polygon of k corners a row; or,
            with ``face_sizes``, the flat corner indices of every polygon.
        face_sizes: ``(F,)`` int array, the corners of each polygon, when
            ``faces`` is flat.
        threshold, threshold_rel: as in check_file.
        name: the object's name in the host's scene.

    The edges are numbered as the host numbers them: polygons in order, each
    polygon's corners in order (the last back to the first), each edge once
    where it first appears, vertex 0 its lower-numbered end.

    Returns:
        One ObjectResult; its ``places`` are None.

    Raises:
        ValueError: a bad shape, a corner index outside the vertices, a
            polygon of fewer than 3 corners, or a bad threshold.
        MemoryError: the mesh does not fit in memory.
    """
    threshold, threshold_rel = _threshold_arguments(threshold, threshold_rel)
    positions = np.asarray(vertices)
    if positions.ndim != 2 or positions.shape[1] != 3:
        raise ValueError(f"vertices must be an (N, 3) array, not one of shape {positions.shape}")
    if not np.issubdtype(positions.dtype, np.number) or np.iscomplexobj(positions):
        raise ValueError(f"vertices must be real numbers, not {positions.dtype}")
    corners = np.asarray(faces)
    if face_sizes is None:
        if corners.ndim != 2:
            raise ValueError(
                f"faces must be an (F, k) array, or flat with face_sizes, not of shape {corners.shape}"
            )
        sizes = np.full(corners.shape[0], corners.shape[1], dtype=np.int64)
        corners = corners.reshape(-1)
    else:
        sizes = np.asarray(face_sizes)
        if corners.ndim != 1 or sizes.ndim != 1:
            raise ValueError("with face_sizes, faces and face_sizes must be flat arrays")
        if corners.size and not np.issubdtype(sizes.dtype, np.integer):
            raise ValueError(f"face_sizes must be integers, not {sizes.dtype}")
        if sizes.size and int(sizes.sum()) != corners.size:
            raise ValueError(
                f"face_sizes add up to {int(sizes.sum())} corners, but faces has {corners.size}"
            )
        if not sizes.size and corners.size:
            raise ValueError(f"face_sizes has no polygon, but faces has {corners.size} corners")
    if corners.size and not np.issubdtype(corners.dtype, np.integer):
        raise ValueError(f"faces must be integers, not {corners.dtype}")
    if sizes.size and int(sizes.min()) < 3:
        raise ValueError(f"a polygon needs at least 3 corners, not {int(sizes.min())}")
    if corners.size and (int(corners.min()) < 0 or int(corners.max()) >= len(positions)):
        bad = int(corners.min()) if int(corners.min()) < 0 else int(corners.max())
        raise ValueError(f"corner index {bad} is outside the {len(positions)} vertices")
    limit = np.iinfo(np.int32).max
    if len(positions) > limit or corners.size > limit:
        raise MemoryError("a mesh of more than 2^31 vertices or corners does not fit the host")
    found, interrupted = _tessarin.check_arrays(
        np.ascontiguousarray(positions, dtype=np.float64),
        np.ascontiguousarray(sizes, dtype=np.int64),
        np.ascontiguousarray(corners, dtype=np.int64),
        str(name),
        threshold,
        threshold_rel,
        _in_main_thread(),
    )
    if interrupted:
        raise KeyboardInterrupt
    return ObjectResult(found)


def list_files(names):
    """The files that ``tessarin-host NAMES...`` checks, in its order.

    A folder stands for the mesh files below it, at any depth. Returns
    ``(files, problems, skipped)``: the paths to check; the entries that
    cannot be checked, each a FileResult with its error, which summary()
    counts as failed files; and how many other files the folders hold.
    """
    listed = _tessarin.list_files([os.fspath(n) for n in names])
    files = [path for path, problem in listed["files"] if not problem]
    problems = [
        FileResult(
            path, [], MeshFileError(path, 0, problem), [], _tessarin.problem_outcome(path, problem)
        )
        for path, problem in listed["files"]
        if problem
    ]
    return files, problems, listed["skipped"]


def summary(results, seconds=0.0, files_skipped=0, files_not_checked=0):
    """The summary of a run over ``results`` (FileResults), as a dict with
    the keys and counts of ``tessarin-host --checks duplicate-edges
    --summary-json``: the module checks duplicate edges alone."""
    import json

    text = _tessarin.summary_json(
        [r._outcome for r in results], int(files_skipped), int(files_not_checked), float(seconds)
    )
    return json.loads(text)
