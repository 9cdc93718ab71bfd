# Two entry points for a fresh machine:
#   make demo   configure, build everything, run the surfplot demo into out/
#   make test   configure, build everything, run every test
# Both install the Debian packages the build needs when they are missing.

# Build trees come from CMakePresets.json: build/ (preset default) and
# build-asan/ (preset sanitize).
BUILD      := build
OUT        ?= out
JOBS       ?= $(shell nproc)

.PHONY: demo test test-sanitize deps build build-sanitize clean

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

demo: build
	mkdir -p $(OUT)
	cd $(OUT) && ../$(BUILD)/demo/surfplot

test: build
	ctest --preset default -j $(JOBS)

build-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)

test-sanitize: build-sanitize
	ctest --preset sanitize -j $(JOBS)

clean:
	rm -rf build build-asan $(OUT)
