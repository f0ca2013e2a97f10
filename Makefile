# The two commands of the README, and a few helpers.
.PHONY: run test bench lint build asan fuzz crash-consistency soak package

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

# Every benchmark; the table of figures against their targets goes into bench/README.md.
bench: build
	./scripts/bench-table

# libFuzzer targets built with clang (build/fuzz), FUZZ_SECONDS each; FUZZ_ARGS=--quick for
# the unoptimised build CI uses.
FUZZ_SECONDS ?= 60
fuzz:
	./scripts/setup
	JOBS=$(JOBS) ./scripts/fuzz --seconds $(FUZZ_SECONDS) $(FUZZ_ARGS)

# SIGKILL at random moments of a bot run, checking what the store and the scene keep.
KILLS ?= 50
crash-consistency: build
	./scripts/crash-consistency --kills $(KILLS)

# 8 hours of game time with offers and ads on: memory, log errors and frame cost.
soak: build
	./scripts/soak

# The Debian package (games in /usr/games, data in /usr/share/games/mansion), checked by
# lintian and by running it unpacked; left in build/default.
package: build
	./scripts/package

lint: build
	cmake --build --preset default --target lint
