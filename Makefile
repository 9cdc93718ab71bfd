# Two entry points for a fresh machine:
#   make demo   build the surfplot program only and run it into out/
#   make test   build everything (programs, tests, benchmarks) and run every test
# Both first install the Debian packages they need when missing
# (tools/install-deps.sh). Build trees and flags come from CMakePresets.json:
# build/ (presets default and ci) and build-asan/ (sanitize, ci-sanitize).
#   make install PREFIX=/usr/local   the programs, their man pages and the font into PREFIX,
#                                    with the libraries' package (headers, archives, CMake and
#                                    pkg-config files; see examples/README.md); help2man, which
#                                    makes the man pages, is installed first with the packages
#   make test PRESET=ci              what CI runs: warnings are errors

PRESET          ?= default
SANITIZE_PRESET ?= sanitize
OUT             ?= out
PREFIX          ?= /usr/local
JOBS            ?= $(shell nproc)

.PHONY: demo test test-sanitize install clean

demo:
	@tools/install-deps.sh demo
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target surfplot
	mkdir -p $(OUT)
	cd $(OUT) && ../build/demo/surfplot

test:
	@tools/install-deps.sh test
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)

test-sanitize:
	@tools/install-deps.sh test
	cmake --preset $(SANITIZE_PRESET)
	cmake --build --preset $(SANITIZE_PRESET) -j $(JOBS)
	ctest --preset $(SANITIZE_PRESET) -j $(JOBS)

install:
	@tools/install-deps.sh install
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS) --target programs
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-asan build-fuzz $(OUT)
