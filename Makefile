# make run: install what is missing, build, start the game.
# make test: install what is missing, then build and test the debug, release and sanitizer builds.
# Benchmarks are built in the release build only, where make bench runs them; the debug and sanitizer
# builds leave them out (CMakePresets.json), as nothing there runs them.
PRESETS ?= debug release asan
JOBS ?= $(shell nproc)

.PHONY: run test deps build-% test-% bench clean format

deps:
	./scripts/install-deps

build-%: deps
	cmake --preset $*
	cmake --build --preset $* -j $(JOBS)

test-%: build-%
	ctest --preset $*

run: build-release
	./build/release/src/stillframe $(ARGS)

test: $(addprefix test-,$(PRESETS))

bench: build-release
	for b in build/release/bench/bench_*; do $$b; done

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
