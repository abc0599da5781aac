# Set-up, build and tests in two commands: `make test` and `make run`.
JOBS  ?= $(shell nproc)
# CTest's slots: two a core and two more. The test programs that mostly wait for windows, peers
# and timers take one of the "waits" resource, one a core and two more (tests/CMakeLists.txt): on
# two cores, one session a core left them a third idle at the end of the run while the last
# sessions waited; the others run beside them in the remaining slots.
TEST_SLOTS ?= $(shell echo $$(( $(JOBS) * 2 + 2 )))
WAITS_SLOTS ?= $(shell echo $$(( $(JOBS) + 2 )))
CTEST = ctest --output-on-failure -j $(TEST_SLOTS) --resource-spec-file test-resources.json
test-resources = printf '{"version":{"major":1,"minor":0},"local":[{"waits":[{"id":"0","slots":%s}]}]}\n' $(WAITS_SLOTS) > $(1)/test-resources.json
BUILD ?= build
ASAN  ?= build-asan
TSAN  ?= build-tsan
CMAKE_FLAGS ?=
# The compiler cache hits from any clone folder: paths below the source tree are hashed relative
# to it, and the build folder is not hashed (debug info then names the folder of the first build).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The test programs share one precompiled header: the cache keys it by its contents, not its time.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure build test test-asan test-tsan fuzz run run-build bench clean

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	$(call test-resources,$(BUILD))
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" $(CTEST)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang so that
# the fuzz targets (libFuzzer) build in the same folder and run as tests: their seeds replayed,
# then a fixed number of inputs from a fixed random seed, the same path every time. Line tables
# are all the sanitizers' reports need of the debug information. Each test program runs all its
# cases in one process (a sanitized process takes close to a second to start and end).
# LeakSanitizer keeps the dynamic TLS blocks it scans by intercepting __tls_get_addr; with this
# glibc a record can hold a bogus range, and the scan at the program's end then crashes ("Tracer
# caught signal 11", seen in test_cardgame_client). Without the interceptor those blocks are not
# scanned: a block reached only from one would be reported as a leak, never hidden.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:suppressions=$(CURDIR)/tests/ubsan.supp
$(ASAN)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-gline-tables-only -O1" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" -DQX_SANITIZE=ON -DQX_FUZZ=ON -DQX_TEST_WHOLE_PROGRAMS=ON -DQX_BUILD_BENCH=OFF $(CMAKE_FLAGS)

test-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	$(call test-resources,$(ASAN))
	cd $(ASAN) && $(SAN_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" $(CTEST)

# The tests of the engine's two threads (the loader thread and the particle systems it builds)
# under ThreadSanitizer, in their own build folder.
TSAN_TARGETS ?= test_engine_effects
TSAN_TESTS   ?= '^(CurveTest|TemplateBuildTest|ManagerTest|SystemStepTest|ParticleTest|EmitterTest|AffectorTest|LoaderThreadBuildTest|SampleEffectsTest)\.'
$(TSAN)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQX_TSAN=ON -DQX_BUILD_BENCH=OFF $(CMAKE_FLAGS)

test-tsan: deps $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS) --target $(TSAN_TARGETS)
	cd $(TSAN) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j $(JOBS) -R $(TSAN_TESTS)

# Open-ended fuzzing: every fuzz target for FUZZ_SECONDS from a random seed, its corpus kept in
# $(ASAN)/fuzz-corpus and its finds written to $(ASAN)/fuzz-finds (see tools/fuzz-explore.sh).
FUZZ_SECONDS ?= 60
fuzz: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS) --target fuzz_all
	$(SAN_ENV) sh tools/fuzz-explore.sh $(ASAN) $(FUZZ_SECONDS)

# Builds only what it runs (the target run_deps: programs, libraries, sample data and the server
# stand-ins), not the test programs. Without a display for the platform's windows it says so before
# it installs or builds anything.
run:
	@sh tools/run-main.sh $(BUILD) --display
	@$(MAKE) --no-print-directory run-build
	sh tools/run-main.sh $(BUILD)

run-build: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target run_deps

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@set -e; for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN)

