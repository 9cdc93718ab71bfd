# Two entry points for a fresh machine:
#   make demo   configure, build everything, run the surfplot demo into out/
#   make test   configure, build everything, run every test
# Both install the Debian packages the build needs when they are missing.

BUILD      ?= build
ASAN_BUILD ?= build-asan
OUT        ?= out
JOBS       ?= $(shell nproc)

.PHONY: demo test test-sanitize deps build build-sanitize clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DWERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	mkdir -p $(OUT)
	cd $(OUT) && ../$(BUILD)/demo/surfplot

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

build-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWERROR=ON -DSANITIZE=ON \
	      -DKOV_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(OUT)
