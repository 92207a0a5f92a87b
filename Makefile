# Entry points for newcomers; CMake does the real work (see CMakePresets.json).
DEB_PACKAGES := build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev \
                libbenchmark-dev libsqlite3-dev sqlite3 clang libclang-rt-14-dev \
                qt6-base-dev fonts-dejavu-core fonts-dejavu-extra libboost-context-dev xvfb \
                clang-format ccache
# Each fuzz target tries FUZZ_RUNS inputs from the fixed seed FUZZ_SEED, so
# that a run explores the same inputs each time; FUZZ_SECONDS instead bounds
# each target by time (long local runs, inputs no longer the same).
# FUZZ_CAP_SECONDS stops a target that is far slower than its count allows:
# its report then says how many inputs it tried.
FUZZ_RUNS ?= 5000
FUZZ_SEED ?= 1
FUZZ_SECONDS ?=
FUZZ_CAP_SECONDS ?= 120
FUZZ_BOUND = $(if $(FUZZ_SECONDS),-max_total_time=$(FUZZ_SECONDS),-runs=$(FUZZ_RUNS) -max_total_time=$(FUZZ_CAP_SECONDS))
# The values a target compares go into the fuzzer's dictionary, addresses
# among them: without address randomisation one seed gives the same inputs.
FUZZ_FIXED_ADDRESSES := $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)
JOBS ?= $(shell nproc)
# The compiler cache of each tree lives inside it (make clean empties it).
CCACHE := $(shell command -v ccache 2>/dev/null)
cached = $(if $(CCACHE),CCACHE_DIR=$(CURDIR)/$(1)/.ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
                        CMAKE_C_COMPILER_LAUNCHER=ccache)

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
	$(call cached,build) cmake --preset default >/dev/null
	$(call cached,build) cmake --build build -j $(JOBS)

test: build
	ctest --test-dir build -j $(JOBS) --output-on-failure

test-asan: deps
	$(call cached,build-asan) cmake --preset asan >/dev/null
	$(call cached,build-asan) cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan -j $(JOBS) --output-on-failure

demo: build
	build/bin/tarnet-machine demo

# The targets side by side, one a core, each logging to build-fuzz/fuzz-logs.
fuzz: deps
	$(call cached,build-fuzz) cmake --preset fuzz >/dev/null
	$(call cached,build-fuzz) cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@mkdir -p build-fuzz/fuzz-logs; \
	find build-fuzz/fuzz -maxdepth 1 -type f -perm -u+x -printf '%f\n' | sort | \
	xargs -P $(JOBS) -I{} sh -c ' \
	  name={}; mkdir -p build-fuzz/corpus/$$name; begin=$$(date +%s); \
	  if $(FUZZ_FIXED_ADDRESSES) build-fuzz/fuzz/$$name -seed=$(FUZZ_SEED) $(FUZZ_BOUND) -timeout=10 \
	       build-fuzz/corpus/$$name fuzz/corpus/$$name >build-fuzz/fuzz-logs/$$name.log 2>&1; \
	  then echo "fuzz $$name: $$(grep -ho "Done [0-9]* runs" build-fuzz/fuzz-logs/$$name.log) in $$(($$(date +%s) - begin)) s, seed $(FUZZ_SEED)"; \
	  else tail -n 40 build-fuzz/fuzz-logs/$$name.log; echo "fuzz $$name FAILED (build-fuzz/fuzz-logs/$$name.log)"; exit 1; fi'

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
