# The two commands of the README, and a few helpers.
.PHONY: run test bench lint build asan

JOBS ?= $(shell nproc)

build:
	./scripts/setup
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

run: build
	./scripts/run

test: build
	ctest --preset default -j $(JOBS)

asan:
	./scripts/setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	./scripts/bench

lint: build
	cmake --build --preset default --target lint
