# The two commands of the README:
#   make run    builds vekview and starts it on the bundled demo collection
#   make test   builds everything and runs the whole test suite
# Both install what is missing through apt first (scripts/install-deps.sh): make run only
# what building and running needs, make test also what the tests need.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ART ?= demo/
PREFIX ?= /usr/local

.PHONY: all run-deps test-deps run test bench release debug install deb clean

all: release

run-deps:
	@./scripts/install-deps.sh run

test-deps:
	@./scripts/install-deps.sh test

release: run-deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j$(JOBS)

debug: test-deps
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j$(JOBS)

# The demo directory holds the marker file and the settings, so it is the program
# directory; ART may name another file or directory to show.
run: release
	cd data && ../build/release/vekview --sound=try $(ART)

test: debug
	ctest --preset debug -j$(JOBS)

# The binary in $(PREFIX)/bin, its program data in $(PREFIX)/share/vekview, the manual
# page, desktop entry, thumbnailer and shell completion where Linux keeps them; DESTDIR
# stages the whole tree elsewhere.
install: release
	cmake --install build/release --prefix $(PREFIX)

# A Debian package of the same files (in /usr), built by CPack: build/release/vekview_*.deb.
deb: release
	cd build/release && cpack -G DEB
	@ls build/release/vekview_*.deb

bench: test-deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j$(JOBS)
	./build/bench/vek_bench

clean:
	rm -rf build
