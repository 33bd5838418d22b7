# The two commands a player or a developer needs: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps configure build clean sanitize

deps:
	@tools/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/src/app/groundworks

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

sanitize:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DGW_SANITIZE=ON -DGW_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

clean:
	rm -rf $(BUILD) build-asan
