# The two commands of the README, and the ones around them. Each installs
# what is missing on a fresh machine first.
JOBS ?= $(shell nproc)

.PHONY: all deps build test clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

clean:
	rm -rf build
