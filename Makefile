# Thin wrapper around CMake. `make run` and `make test` work on a fresh Debian 12 machine:
# they install what is missing, build, generate the assets and then play or test.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all deps deps-game configure configure-game build build-game run test test-sanitize release-check format bench clean install soak \
	netsoak netlab meetbench deb deb-check

all: build

# Every group of packages (scripts/install-deps.sh): `make test` and `make build`.
deps:
	@bash scripts/install-deps.sh

# Only what building and playing the game needs: `make run`.
deps-game:
	@bash scripts/install-deps.sh game

# WERROR=ON (CI): every compiler warning fails the build. Without it a build only warns, so a
# player's compiler that warns about more still builds the game.
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DSKYDUEL_WERROR=$(WERROR))

# A build folder that `make run` configured before GoogleTest was installed has no tests
# (CMake leaves a note): configured again once the test packages are there.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(WERROR_FLAG); \
	elif [ -n "$(WERROR)" ] || [ -f $(BUILD)/tests-left-out ]; then \
		cmake -S . -B $(BUILD) $(WERROR_FLAG) > /dev/null; fi

configure-game: deps-game
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(WERROR_FLAG); \
	elif [ -n "$(WERROR)" ]; then cmake -S . -B $(BUILD) $(WERROR_FLAG) > /dev/null; fi

# Everything: the game, its tests, the fuzz targets, the benchmarks, the soak and the simulator.
# The fuzz targets' clang build runs as a step of this one and takes its job count from
# CMAKE_BUILD_PARALLEL_LEVEL.
build: configure
	CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) cmake --build $(BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory archive-if-packed

# Only what playing needs: the game, its assets and readme.txt (the `game` target).
build-game: configure-game
	cmake --build $(BUILD) -j $(JOBS) --target game
	@$(MAKE) --no-print-directory archive-if-packed

# A packed DATA.jka stands in for DATA entirely: keep it in step with freshly built assets.
.PHONY: archive-if-packed
archive-if-packed:
	@if [ -f $(BUILD)/DATA.jka ]; then cmake --build $(BUILD) --target data_archive; fi

run: build-game
	cd $(BUILD) && ./skyduel

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: deps
	@if [ ! -f $(SANITIZE_BUILD)/build.ninja ]; then cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYDUEL_SANITIZE=ON; fi
	@# The asset tools run during the build; what they keep at exit is not the game's to answer for.
	@# A run's list of the suppressions it used would join the stderr some tests compare whole.
	@# The rig's battles between home routers are left to the plain suite: they time the
	@# meeting's two-second steps, which a sanitized build (several times slower) cannot keep;
	@# the meeting's code itself is checked here by its unit and loopback tests.
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 ASAN_OPTIONS=detect_leaks=1 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -LE meeting-rig

# The whole tree compiled and linked in Release (-O3), warnings as errors, nothing generated or
# run: -O3 warns about more than the default build does (CI runs it beside `make test`).
RELEASE_BUILD ?= build-release
release-check: deps
	@if [ ! -f $(RELEASE_BUILD)/build.ninja ]; then cmake -S . -B $(RELEASE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Release -DSKYDUEL_WERROR=ON; fi
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target compiled

# The performance figures as one table (a private Xvfb when there is no display).
bench: build
	bash scripts/perf-figures.sh $(BUILD)

# Every field and every story place in the painted look, on one sheet:
# build/contact_sheet_painted.png (skyduel-sim screenshots).
.PHONY: contact-sheet-painted
contact-sheet-painted: build
	bash scripts/contact-sheet-painted.sh $(BUILD)

# Installs the game under PREFIX (binary, DATA, readme.txt, desktop entry, icon).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the game, $(DEB_BUILD)/package/skyduel_VERSION_ARCH.deb, checked by
# lintian. Built in a folder of its own with Debian's layout for games: /usr/games/skyduel and
# /usr/share/games/skyduel (`make install` keeps bin/ and share/skyduel).
DEB_BUILD ?= build-deb
deb: deps
	@if [ ! -f $(DEB_BUILD)/build.ninja ]; then cmake -S . -B $(DEB_BUILD) -G Ninja $(CMAKE_FLAGS) \
		-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
		-DSKYDUEL_DATA_INSTALL_DIR=share/games/skyduel; fi
	cmake --build $(DEB_BUILD) -j $(JOBS) --target skyduel assets icons package_documents
	rm -rf $(DEB_BUILD)/package
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error $(DEB_BUILD)/package/skyduel_*.deb

# Installs that package on this machine, starts the installed game under Xvfb until it shows
# its title, then removes the package and checks that nothing of it is left (root or sudo).
deb-check: deb
	bash scripts/check-deb.sh $(DEB_BUILD)/package

# Long fuzzing hunts over every loader and the archive, FUZZ_SECONDS each (default 600); what a
# hunt finds is kept in $(BUILD)/tools/fuzz/<name>_fuzz_found/ (needs clang).
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz: build
	cmake -S . -B $(BUILD) -DSKYDUEL_FUZZ_SECONDS=$(FUZZ_SECONDS)
	for target in png sound music settings settings_ini scenario_text sim_scenario archive; do \
		cmake --build $(BUILD) --target fuzz_$$target || exit 1; done

# CPU-against-CPU battles over every pair, field and level, and the story battles with the boss.
soak: build
	$(BUILD)/skyduel-soak

# 50 online battles between two simulator processes over the loopback with a lossy link: both
# machines must end each battle alike, with no desync (several minutes; not in CI).
netsoak: build
	bash scripts/netsoak.sh $(BUILD)

# Online battles between two simulator processes in network namespaces over a table of links
# (delay, jitter, loss, an asymmetric link, partitions), as root; the table goes into
# docs/PERFORMANCE.md (several minutes; CI runs a short version).
netlab: build
	bash tests/netlab/netlab.sh $(BUILD)/skyduel-sim --write docs/PERFORMANCE.md

# The time from "Join by code" to the first battle frame through each way two players get
# through (punched, mapped, relayed, lan), on the network rig with the lobby and coturn, as
# root; the table goes into docs/PERFORMANCE.md (a few minutes; not in CI).
meetbench: build
	bash tests/meeting/join_bench.sh $(BUILD)/skyduel-sim $(BUILD)/skyduel-lobby --write docs/PERFORMANCE.md

format:
	find src tools tests \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(DEB_BUILD) $(RELEASE_BUILD)

# build/DATA.jka packed from the generated DATA: the game then reads every asset from it (delete
# it to go back to the loose folder).
.PHONY: archive
archive: build
	cmake --build $(BUILD) --target data_archive
