# Two commands do everything on a fresh Debian 12 machine:
#   make run    installs what is missing, builds the programs, and starts the application
#   make test   installs what is missing, builds everything, and runs every test
# `make install` installs the programs under PREFIX (/usr/local; DESTDIR is honoured), and
# `make package` builds a Debian package in the build folder.
# `make test SANITIZE=1` does the same under AddressSanitizer and UndefinedBehaviorSanitizer.
# `make test` ends with the random-use tests under the sanitizers and a short run of every fuzz
# target on its corpus; `make fuzz` runs the fuzz targets longer (FUZZ_SECONDS each).

SANITIZE ?= 0
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 1800
CI_FUZZ_SECONDS ?= 15
SANITIZED_RANDOM_STEPS ?= 150
PREFIX ?= /usr/local

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-sanitize
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIX_SANITIZE=ON
else
BUILD_DIR ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: setup configure build programs run install package test random-use-sanitized fuzz bench \
	clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the programs need and install with them, without the tests and benchmarks.
programs: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quorix_programs

run: programs
	@bash scripts/run.sh $(BUILD_DIR)

install: programs
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

package: programs
	@cd $(BUILD_DIR) && cpack -G DEB

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory random-use-sanitized
	@bash scripts/fuzz.sh $(CI_FUZZ_SECONDS)

# The random-use tests, shorter, under AddressSanitizer and UndefinedBehaviorSanitizer.
random-use-sanitized: setup
	@cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORIX_SANITIZE=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS) --target app_tests tst_random_use
	@cd build-sanitize && QUORIX_RANDOM_STEPS=$(SANITIZED_RANDOM_STEPS) ctest --output-on-failure \
		-R 'tst_random_use|app_tests.RandomUse'

fuzz: setup
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

bench: build
	@bash bench/run.sh $(BUILD_DIR)

clean:
	rm -rf build build-sanitize build-fuzz
