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
	JOBS=$(JOBS) ./scripts/test default

asan:
	./scripts/setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	JOBS=$(JOBS) ./scripts/test asan

bench: build
	./scripts/bench

lint: build
	cmake --build --preset default --target lint
