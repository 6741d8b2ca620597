# The two commands a newcomer needs: `make run` and `make test`.
# Both install what is missing first (scripts/bootstrap.sh), then build.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
SERVICE_PORT ?= 8787
SERVICE_URL ?= http://127.0.0.1:$(SERVICE_PORT)

.PHONY: all setup update-key web configure-linux build-program build-linux build-linux-tests build-windows build-sanitize build-benchmarks build-for-tests release run test test-native test-windows fuzz bench clean

all: build

setup:
	@bash scripts/bootstrap.sh

update-key: setup
	@bash scripts/update-key.sh

# Rebuilds the front end only when one of its inputs changed.
web: setup
	@QUENRO_SERVICE_URL=$(SERVICE_URL) bash scripts/build-web.sh

configure-linux: setup web update-key
	@bash scripts/configure.sh $(BUILD)/linux -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUENRO_SERVICE_URL=$(SERVICE_URL) \
	  -DQUENRO_UPDATE_PUBKEY=$$(base64 -w0 < $(BUILD)/update-key/minisign.pub)

# Just what the window needs: the program, its asset table and the front end.
build-program: configure-linux
	@cmake --build $(BUILD)/linux -j $(JOBS) --target quenro

# The program and the unit tests (the benchmarks build for `make bench` and `make test`).
build-linux: configure-linux
	@bash scripts/timed.sh build-linux cmake --build $(BUILD)/linux -j $(JOBS)

build-benchmarks: configure-linux
	@bash scripts/timed.sh build-benchmarks cmake --build $(BUILD)/linux -j $(JOBS) --target benchmarks

# Everything of the linux build that `make test` runs, in one build.
build-linux-tests: configure-linux
	@bash scripts/timed.sh build-linux cmake --build $(BUILD)/linux -j $(JOBS) --target all benchmarks

# Its programs run only under Wine, for the tests: no debugger reads debug
# information there and no user runs them, so the build leaves debug
# information out and optimises at -O1 (the heaviest file 31 s to 19 s), where
# GCC's maybe-uninitialized check misreads the variant of a Result held in a
# coroutine frame, so that warning is off there.
build-windows: setup
	@bash scripts/configure.sh $(BUILD)/windows -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG -Wno-maybe-uninitialized" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	@bash scripts/timed.sh build-windows cmake --build $(BUILD)/windows -j $(JOBS)

build: build-linux build-windows

# The unit tests and the fuzz targets under AddressSanitizer and UBSan, built
# with clang (libFuzzer). The code under test at -O1, which keeps the
# instrumented tests quick (their own code compiles unoptimised, see
# tests/CMakeLists.txt). Line tables are all the debug information a
# sanitizer's report uses.
build-sanitize: setup web update-key
	@CC=clang CXX=clang++ bash scripts/configure.sh $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
	  -DQUENRO_SANITIZE=ON -DQUENRO_FUZZ=ON -DQUENRO_SERVICE_URL=$(SERVICE_URL) \
	  -DQUENRO_UPDATE_PUBKEY=$$(base64 -w0 < $(BUILD)/update-key/minisign.pub)
	@bash scripts/timed.sh build-sanitize cmake --build $(BUILD)/sanitize -j $(JOBS) --target quenro_unit_tests quenro_window_tests fuzz_targets

# A release build takes the real service address and the release signing key
# from the command line:
#   make release SERVICE_URL=https://... UPDATE_PUBKEY=<Base64 of the minisign public key file>
release: setup
	@[[ "$(SERVICE_URL)" == https://* && -n "$(UPDATE_PUBKEY)" ]] || \
	  { echo "make release: give SERVICE_URL=https://... and UPDATE_PUBKEY=..." >&2; exit 2; }
	@QUENRO_SERVICE_URL=$(SERVICE_URL) bash scripts/build-web.sh
	@cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DQUENRO_SERVICE_URL=$(SERVICE_URL) -DQUENRO_UPDATE_PUBKEY=$(UPDATE_PUBKEY) >/dev/null
	@cmake --build $(BUILD)/release -j $(JOBS) --target quenro

run: build-program
	@bash scripts/run-local.sh $(SERVICE_PORT)

# The three builds run side by side: each one's last, longest compiles and its
# links then overlap the others' work instead of leaving cores idle.
# Each takes half the cores (two at least): together they keep every core busy
# without running so many compilers at once that memory runs short.
SIDE_BY_SIDE_JOBS := $(shell n=$$(nproc); echo $$(( n / 2 > 2 ? n / 2 : 2 )))
build-for-tests: setup web update-key
	@$(MAKE) --no-print-directory -j3 JOBS=$(SIDE_BY_SIDE_JOBS) build-linux-tests build-windows build-sanitize

# scripts/test-all.sh runs the builds above beside the front end's and the
# stand-in's tests, which need none of them.
test: setup web update-key
	@bash scripts/test-all.sh

test-native: build-linux
	@ctest --test-dir $(BUILD)/linux --output-on-failure -j $(JOBS)

test-windows: build-windows
	@bash scripts/test-windows.sh

# Each fuzz target for 60 s, starting from the checked-in corpus.
fuzz: build-sanitize
	@bash scripts/fuzz.sh 60

bench: build-benchmarks
	@bash scripts/bench.sh

clean:
	rm -rf $(BUILD)
