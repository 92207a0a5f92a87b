# Entry points for newcomers; CMake does the real work (see CMakePresets.json).
DEB_PACKAGES := build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev \
                libbenchmark-dev libsqlite3-dev sqlite3 clang libclang-rt-14-dev \
                qt6-base-dev fonts-dejavu-core fonts-dejavu-extra libboost-context-dev xvfb \
                clang-format
FUZZ_SECONDS ?= 30
# A fixed seed makes a run explore the same inputs each time; override it
# (and FUZZ_SECONDS) for long local runs.
FUZZ_SEED ?= 1
# The values a target compares go into the fuzzer's dictionary, addresses
# among them: without address randomisation one seed gives the same inputs.
FUZZ_FIXED_ADDRESSES := $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-asan demo fuzz bench clean

all: build

# Installs only what is missing, so it is cheap to run before every target.
deps:
	@missing=""; for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  SUDO=; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

build: deps
	cmake --preset default >/dev/null
	cmake --build build -j $(JOBS)

test: build
	ctest --test-dir build -j $(JOBS) --output-on-failure

test-asan: deps
	cmake --preset asan >/dev/null
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan -j $(JOBS) --output-on-failure

demo: build
	build/bin/tarnet-machine demo

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/fuzz/*; do \
	  [ -f "$$f" ] && [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  mkdir -p build-fuzz/corpus/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS) s, seed $(FUZZ_SEED)"; \
	  $(FUZZ_FIXED_ADDRESSES) $$f -seed=$(FUZZ_SEED) -max_total_time=$(FUZZ_SECONDS) -timeout=10 build-fuzz/corpus/$$name fuzz/corpus/$$name; \
	done

bench: build
	@for b in build/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build build-asan build-fuzz

# clang-format over the tracked C++ files; format-check fails on one that differs.
FORMAT_FILES = git ls-files -z -- '*.cpp' '*.h'

.PHONY: format format-check
format: deps
	$(FORMAT_FILES) | xargs -0 clang-format -i

format-check: deps
	$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror
