# make run   - install what is missing, build, run the examples end to end
# make test  - install what is missing, build, run every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test clean
all: build

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash examples/run-examples $(BUILD)/bin/tavro

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
