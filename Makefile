# Lumapost: `make run` starts the program, `make test` runs every test. Both install what they need.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
RELEASE := build/release
DEBUG := build/debug
BENCH := build/bench
CMAKE_COMMON := -G Ninja

.PHONY: deps build build-debug run test test-cpp test-ui bench ui clean

deps:
	@./scripts/install-deps

ui: deps
	@if [ -f ui/package.json ]; then (cd ui && npm run --silent build); fi

build: deps ui
	@cmake -S . -B $(RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DLUMAPOST_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

build-debug: deps ui
	@cmake -S . -B $(DEBUG) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DLUMAPOST_SANITIZE=ON -DLUMAPOST_TEST_HOOKS=ON -DLUMAPOST_WERROR=ON >/dev/null
	@cmake --build $(DEBUG) -j $(JOBS)

run: build
	@./scripts/run-lumapost $(RELEASE)/lumapost

test: build-debug
	@./scripts/run-tests $(DEBUG)

bench: deps ui
	@cmake -S . -B $(BENCH) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DLUMAPOST_BUILD_TESTS=OFF -DLUMAPOST_BUILD_BENCH=ON -DLUMAPOST_TEST_HOOKS=ON >/dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/*_bench; do [ -x "$$b" ] && { echo "== $$(basename $$b)"; "$$b"; }; done; true
	@echo "== ui launch and search (browser)"; cd ui && LUMAPOST_BUILD=$(abspath $(BENCH)) node browser-tests/launch.bench.mjs || true

clean:
	rm -rf build
