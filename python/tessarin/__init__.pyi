import os
from typing import Any, Iterable, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, os.PathLike[str]]
_Place = Optional[Tuple[str, Union[int, str]]]

DEFAULT_THRESHOLD: float

class MeshFileError(Exception):
    file: str
    line: int
    message: str
    def __init__(self, file: str, line: int, message: str) -> None: ...

class MeshFileWarning(UserWarning): ...

class ObjectResult:
    name: str
    edge_count: int
    threshold: float
    joined_vertices: int
    edge_vertices: npt.NDArray[np.int64]
    pairs: npt.NDArray[np.int64]
    largest_differences: npt.NDArray[np.float64]
    places: list[Tuple[_Place, _Place]]
    selected_edges: npt.NDArray[np.int64]
    message: Optional[str]
    cancelled: bool
    error: Optional[str]

class FileResult:
    file: str
    objects: list[ObjectResult]
    error: Optional[Union[MeshFileError, MemoryError]]
    warnings: list[str]

def check_file(
    path: _Path,
    threshold: Optional[float] = ...,
    threshold_rel: Optional[float] = ...,
    join: bool = ...,
) -> list[ObjectResult]: ...
def check_files(
    paths: Iterable[_Path],
    jobs: int = ...,
    threshold: Optional[float] = ...,
    threshold_rel: Optional[float] = ...,
    join: bool = ...,
) -> list[FileResult]: ...
def find_duplicate_edges(
    vertices: npt.ArrayLike,
    faces: npt.ArrayLike,
    face_sizes: Optional[npt.ArrayLike] = ...,
    threshold: Optional[float] = ...,
    threshold_rel: Optional[float] = ...,
    name: str = ...,
) -> ObjectResult: ...
def list_files(names: Sequence[_Path]) -> Tuple[list[str], list[FileResult], int]: ...
def summary(
    results: Iterable[FileResult],
    seconds: float = ...,
    files_skipped: int = ...,
    files_not_checked: int = ...,
) -> dict[str, Any]: ...
