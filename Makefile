# The two commands of the README, and the ones around them. Each installs
# what is missing on a fresh machine first.
JOBS ?= $(shell nproc)

.PHONY: all deps build build-win32 demo test test-default test-sanitize test-win32 fuzz bench bench-tree bench-jobs bench-python clean

all: build

deps:
	@scripts/install-deps
	@scripts/install-npm-packages
	@scripts/install-sarif-tools

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# Builds the host program and runs it on a bundled example.
demo: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target tessarin-host
	build/tessarin-host examples/split_seam.obj

# Every test, in the normal build, again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and in the 32-bit Windows build under wine.
test: test-default test-sanitize test-win32

test-default: build
	ctest --preset default -j $(JOBS)

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The Windows files in build-win32/: Tessarin.dll, the stand-in sicppsdk.dll
# and the GCC runtime DLLs they need.
build-win32: deps
	cmake --preset win32
	cmake --build --preset win32 -j $(JOBS)

test-win32: build-win32
	ctest --preset win32 -j $(JOBS)

# The fuzz targets, longer than among the tests: FUZZ_SECONDS each. Their
# corpora grow in build/fuzz.
FUZZ_SECONDS ?= 300
fuzz: build
	cmake --preset default -DFUZZ_SECONDS=$(FUZZ_SECONDS)
	ctest --preset default -R Fuzz --timeout $$(( $(FUZZ_SECONDS) + 120 )); \
		status=$$?; cmake --preset default -DFUZZ_SECONDS=10 >/dev/null; exit $$status

# The benchmarks, each run five times: medians, and the spread around them.
# The machine is shared; compare figures of one run only.
bench: build
	build/tessarin_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
		--benchmark_out=build/bench.json --benchmark_out_format=json

# A tree of 1,000 files of 20,000 edges checked with -j 1 and with -j 15,
# three times each, alternately: each run's seconds, the medians, the ratio.
bench-tree: build
	bench/asset_tree_bench build/tessarin-host 1000 15 3

# 50,000 files of two quads and the tree of bench-tree, each checked with
# -j 1, 2, 4 and 15 in turn, three times: each -j's median.
bench-jobs: build
	bench/jobs_bench build/tessarin-host 3 1 2 4 15

# The Python module against tessarin-host, on the 1M-edge seam file and on
# the tree of bench-tree, and the Blender add-on against Blender's own merge
# by distance on the seam file: whole runs side by side, alternately.
bench-python: build
	build/make_bench_meshes build/bench-meshes
	python/bench/module_bench.py build 5
	BLENDER_USER_SCRIPTS=$$(mktemp -d) blender -b --factory-startup --python \
		blender/bench/operator_bench.py -- build/tessarin_blender.zip build/bench-meshes/seam.obj 3

clean:
	rm -rf build build-sanitize build-win32
