# The user's commands; CMake and CTest do the work.
#   make            build the release program into build/zero_finder
#   make run        build it and run it
#   make test       build and run every test (the Windows, 32-bit x86 and ARM Linux legs too, when their tools are here)
#   make test-sanitize   the tests again under AddressSanitizer and UBSan
#   make test-arm   the ARM Linux legs alone: unit and terminal tests under qemu-user
#   make bench      the benchmarks
#   make windows    build build-windows/zero_finder.exe
#   make static     build build-linux-static/zero_finder, static against musl (musl-tools)
#   make test-clang the program and its tests built with Clang, and the tests run
#   make fuzz       the key decoders' fuzz targets, FUZZ_SECONDS each (or FUZZ_RUNS inputs)
#   make install PREFIX=/usr/local
#   make package    the release packages and their SHA256SUMS, into dist/
#   make check-reproducible   build the packages twice from HEAD and compare them
#   make test-package   install and run the packages as a user would

PREFIX ?= /usr/local
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)
WERROR := -DZERO_FINDER_WERROR=$(if $(filter true,$(CI)),ON,OFF)
MINGW_CXX := i686-w64-mingw32-g++-posix
WINDOWS_TOOLS := $(and $(shell command -v $(MINGW_CXX) 2>/dev/null),$(shell command -v wine 2>/dev/null))
WINDOWS_EXE := $(CURDIR)/build-windows/zero_finder.exe
WINDOWS_PACKAGES := g++-mingw-w64-i686 wine wine32:i386 (after dpkg --add-architecture i386)

.PHONY: all run test test-native test-windows test-m32 test-sanitize bench windows install clean

all:
	cmake --preset release $(GENERATOR) $(WERROR) >/dev/null
	cmake --build --preset release --target zero_finder

run: all
	./build/zero_finder

ifeq ($(WINDOWS_TOOLS),)
test: test-native
	@echo "Skipped the Windows leg: it needs $(WINDOWS_PACKAGES)."
ifeq ($(CI),true)
	@echo "Under CI the Windows leg is required." >&2
	@exit 1
endif
else
test: test-windows
	$(MAKE) test-native TEST_WINDOWS_EXE=$(WINDOWS_EXE)
endif

# The 32-bit x86 legs: the program and its tests with x87 float math, and again
# with SSE2 (g++-multilib).
M32_TOOLS := $(shell printf 'int main() { return 0; }\n' | c++ -m32 -x c++ -o /dev/null - 2>/dev/null && echo yes)
test: test-m32
test-m32:
ifeq ($(M32_TOOLS),)
	@echo "Skipped the 32-bit x86 legs: they need g++-multilib."
ifeq ($(CI),true)
	@echo "Under CI the 32-bit x86 legs are required." >&2
	@exit 1
endif
else
	cmake --preset m32-x87 $(GENERATOR) $(WERROR)
	cmake --build --preset m32-x87
	ctest --preset m32-x87
	cmake --preset m32-sse2 $(GENERATOR) $(WERROR)
	cmake --build --preset m32-sse2
	ctest --preset m32-sse2
endif

# The musl leg: the static program built against musl and checked to stand
# alone, then the native build's terminal tests run against it, with the real-
# time signals of musl, and most of them again with the program under
# memcheck; and a compile of the POSIX sources with POSIX.1-2008 alone visible.
MUSL_SPECS := /usr/lib/x86_64-linux-musl/musl-gcc.specs
STATIC_PROGRAM := $(CURDIR)/build-linux-static/zero_finder
.PHONY: static test-musl test-posix
static:
	cmake --preset linux-static $(GENERATOR) $(WERROR)
	cmake --build --preset linux-static

test: test-musl
test-musl:
ifeq ($(wildcard $(MUSL_SPECS)),)
	@echo "Skipped the musl leg: it needs musl-tools."
ifeq ($(CI),true)
	@echo "Under CI the musl leg is required." >&2
	@exit 1
endif
else
	$(MAKE) static
	./packaging/check-static $(STATIC_PROGRAM)
	gcc -specs $(MUSL_SPECS) -static -o build-linux-static/realtime_range tests/terminal/realtime_range.c
	$(MAKE) terminal-tests
	ZERO_FINDER_PROGRAM=$(STATIC_PROGRAM) \
	  ZERO_FINDER_PROGRAM_REALTIME="$$(build-linux-static/realtime_range)" \
	  ./build/tests/terminal_tests --gtest_brief=1
ifeq ($(shell command -v valgrind 2>/dev/null),)
	@echo "Skipped the static program's run under memcheck: it needs valgrind."
ifeq ($(CI),true)
	@echo "Under CI the run under memcheck is required." >&2
	@exit 1
endif
else
	@echo "The static program under memcheck, which fails a run that reads what musl left unfilled:"
	ZERO_FINDER_PROGRAM=$(STATIC_PROGRAM) ZERO_FINDER_EMULATOR=$(CURDIR)/tests/terminal/under-memcheck \
	  ./build/tests/terminal_tests --gtest_brief=1 --gtest_filter='$(MEMCHECK_TESTS)'
endif
endif
# The terminal tests run under memcheck: not the job-control tests, which run
# out of time at its pace, nor the ending signals, whose deaths and core files
# are then valgrind's own.
MEMCHECK_TESTS := AtATerminal.*:WithoutATerminal.*:-AtATerminal.EndingSignalDuringTheWaitRestoresTheTerminal

POSIX_SOURCES := $(wildcard src/*-posix.cc)
test: test-posix
test-posix:
	$(CXX) -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror \
	  -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L -Isrc $(POSIX_SOURCES)
	@echo "The POSIX sources compile with POSIX.1-2008 alone: $(POSIX_SOURCES)"

# The ARM Linux legs, 64-bit (aarch64) and 32-bit (armhf): each static
# program and its unit tests cross-built, the unit tests run under qemu-user,
# then the native terminal tests run against the program under the emulator,
# on a Raspberry Pi 3's processor and a Raspberry Pi 2's.
ARM_PACKAGES := g++-12-aarch64-linux-gnu g++-12-arm-linux-gnueabihf qemu-user
ARM_TOOLS := $(and $(shell command -v aarch64-linux-gnu-g++-12 2>/dev/null),$(shell command -v arm-linux-gnueabihf-g++-12 2>/dev/null),$(shell command -v qemu-aarch64 2>/dev/null),$(shell command -v qemu-arm 2>/dev/null))
.PHONY: test-arm test-linux-aarch64 test-linux-armhf terminal-tests
test: test-arm
ifeq ($(ARM_TOOLS),)
test-arm:
	@echo "Skipped the ARM Linux legs: they need $(ARM_PACKAGES)."
ifeq ($(CI),true)
	@echo "Under CI the ARM Linux legs are required." >&2
	@exit 1
endif
else
test-arm: test-linux-aarch64 test-linux-armhf
endif

# The native build's terminal tests, which the ARM legs run against their programs.
terminal-tests:
	test -f build/CMakeCache.txt || cmake --preset release $(GENERATOR) $(WERROR) >/dev/null
	cmake --build --preset release --target terminal_tests

# arm_leg PRESET QEMU CPU
define arm_leg
	cmake --preset $(1) $(GENERATOR) $(WERROR)
	cmake --build --preset $(1)
	ctest --preset $(1)
	ZERO_FINDER_PROGRAM=$(CURDIR)/build-$(1)/zero_finder ZERO_FINDER_EMULATOR=$$(command -v $(2)) \
	  QEMU_CPU=$(3) ./build/tests/terminal_tests --gtest_brief=1
endef
test-linux-aarch64: terminal-tests
	$(call arm_leg,linux-aarch64,qemu-aarch64,cortex-a53)
test-linux-armhf: terminal-tests
	$(call arm_leg,linux-armhf,qemu-arm,cortex-a7)

# TEST_WINDOWS_EXE names the Windows exe when it is there to be run under Wine.
TEST_WINDOWS_EXE ?=
test-native:
	cmake --preset release $(GENERATOR) $(WERROR) -DZERO_FINDER_WINDOWS_EXE=$(TEST_WINDOWS_EXE)
	cmake --build --preset release
	ctest --preset release

windows:
	cmake --preset windows $(GENERATOR) $(WERROR)
	cmake --build --preset windows

test-windows: windows
	./tests/wine/wine-run build-windows/wine wineboot -i
	ctest --preset windows

test-sanitize:
	cmake --preset sanitize $(GENERATOR) $(WERROR)
	cmake --build --preset sanitize
	ctest --preset sanitize

.PHONY: test-clang fuzz
test-clang:
	cmake --preset clang $(GENERATOR) $(WERROR)
	cmake --build --preset clang
	ctest --preset clang

# FUZZ_SECONDS per target, or FUZZ_RUNS inputs each, the same inputs every time (as CI runs it).
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
fuzz:
	cmake --preset fuzz $(GENERATOR) $(WERROR) >/dev/null
	cmake --build --preset fuzz
	./fuzz/run build-fuzz $(if $(FUZZ_RUNS),--runs $(FUZZ_RUNS),--seconds $(FUZZ_SECONDS))

bench: static
	cmake --preset release $(GENERATOR) -DZERO_FINDER_STATIC_PROGRAM=$(STATIC_PROGRAM) >/dev/null
	cmake --build --preset release
	cmake --build --preset release --target bench
	@echo "The scan in the 32-bit x86 build with x87 float math (a figure to note, not a target):"
	cmake --preset m32-x87 $(GENERATOR) >/dev/null
	cmake --build --preset m32-x87 --target scan_bench
	./build-m32-x87/bench/scan_bench --benchmark_counters_tabular=true

install: all
	cmake --install build --prefix $(PREFIX)

# The packages are built in folders of their own, without the tests, and
# with the usual umask, which CPack's Debian package takes its modes from.
# The .deb holds the program linked to Debian's C library; the tarball holds
# the static one, which runs on any x86-64 Linux.
.PHONY: package check-reproducible test-package
PACKAGE_OPTIONS := -DZERO_FINDER_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
package:
	rm -rf dist build-package/*.deb build-package-static/*.tar.gz build-package-windows/*.zip \
	  build-package-linux-aarch64/*.tar.gz build-package-linux-armhf/*.tar.gz
	cmake --preset release -B build-package $(GENERATOR) $(WERROR) $(PACKAGE_OPTIONS) >/dev/null
	umask 022 && cmake --build build-package --target package
	cmake --preset linux-static -B build-package-static $(GENERATOR) $(WERROR) >/dev/null
	umask 022 && cmake --build build-package-static --target archive
	cmake --preset windows -B build-package-windows $(GENERATOR) $(WERROR) $(PACKAGE_OPTIONS) >/dev/null
	umask 022 && cmake --build build-package-windows --target archive
	$(MAKE) package-arm
	mkdir dist
	cp build-package/*.deb build-package-static/*.tar.gz build-package-windows/*.zip dist/
	$(if $(ARM_TOOLS),cp build-package-linux-aarch64/*.tar.gz build-package-linux-armhf/*.tar.gz dist/)
	cd dist && sha256sum -- * >SHA256SUMS && cat SHA256SUMS

# The ARM Linux tarballs, each with its static program.
.PHONY: package-arm
package-arm:
ifeq ($(ARM_TOOLS),)
	@echo "Skipped the ARM Linux tarballs: they need $(ARM_PACKAGES)."
ifeq ($(CI),true)
	@echo "Under CI the ARM Linux tarballs are required." >&2
	@exit 1
endif
else
	cmake --preset linux-aarch64 -B build-package-linux-aarch64 $(GENERATOR) $(WERROR) $(PACKAGE_OPTIONS) >/dev/null
	umask 022 && cmake --build build-package-linux-aarch64 --target archive
	cmake --preset linux-armhf -B build-package-linux-armhf $(GENERATOR) $(WERROR) $(PACKAGE_OPTIONS) >/dev/null
	umask 022 && cmake --build build-package-linux-armhf --target archive
endif

check-reproducible:
	./packaging/check-reproducible

test-package: package
	./packaging/test-packages dist $(CURDIR)/build-windows/wine

clean:
	rm -rf build build-sanitize build-windows build-m32-x87 build-m32-sse2 \
	  build-clang build-fuzz build-package build-package-windows dist \
	  build-linux-static build-package-static \
	  build-linux-aarch64 build-linux-armhf build-package-linux-aarch64 build-package-linux-armhf
