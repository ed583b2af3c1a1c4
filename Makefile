# make run   - install what is missing, build, run the examples end to end
# make test  - install what is missing, build, run every test
# make sanitize - the whole suite under AddressSanitizer, LeakSanitizer and UBSan (build-asan)
# make next-free - the code, token and opcode that a new @function takes
# make threads-check - the callable library under ThreadSanitizer (build-tsan): two threads,
#                 each with a record of its own, run a model over and over
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test sanitize threads-check next-free clean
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

# Any sanitizer report fails its test: ASan and LSan end the process with an error, UBSan is
# built not to recover.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	TAVRO_CASE_TIMEOUT=1800 TAVRO_SLOW=8
sanitize: deps
	@if [ ! -f build-asan/build.ninja ]; then \
	  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_SANITIZE=ON; fi
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# Only the calling program, the library it loads and the case runner are built.
threads-check: deps
	@if [ ! -f build-tsan/build.ninja ]; then \
	  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_TSAN=ON; fi
	@cmake --build build-tsan -j $(JOBS) --target callprog run-case
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -R '^callable\.callprog\.threads$$'

next-free:
	@python3 engine/compiler/gengrammar.py --next engine/compiler/grammar.txt perva/ops/operations.def engine/model/modcod.h

clean:
	rm -rf $(BUILD) build-asan build-tsan
