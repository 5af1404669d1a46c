# The user's commands; CMake and CTest do the work.
#   make            build the release program into build/zero_finder
#   make run        build it and run it
#   make test       build and run every test (the Windows and 32-bit x86 legs too, when their tools are here), the legs side by side
#   make test-sanitize   the tests again under AddressSanitizer and UBSan
#   make bench      the benchmarks
#   make windows    build build-windows/zero_finder.exe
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

.PHONY: all run test test-legs test-native test-native-build test-native-with-windows test-windows \
  wine-prefix test-m32 \
  test-m32-x87 test-m32-sse2 test-sanitize bench windows install clean

all:
	cmake --preset release $(GENERATOR) $(WERROR) >/dev/null
	cmake --build --preset release --target zero_finder

run: all
	./build/zero_finder

# The legs of make test run side by side where they share nothing, each leg's
# output kept together: the 32-bit x86 legs beside the Windows leg and the
# native one, whose tests run the exe under Wine once the Windows leg has
# built it. A new leg goes in as a prerequisite of test-legs.
test:
	@$(MAKE) --no-print-directory -j8 --output-sync=target test-legs

ifeq ($(WINDOWS_TOOLS),)
test-legs: test-native
	@echo "Skipped the Windows leg: it needs $(WINDOWS_PACKAGES)."
ifeq ($(CI),true)
	@echo "Under CI the Windows leg is required." >&2
	@exit 1
endif
else
test-legs: test-native-with-windows
test-native-with-windows: TEST_WINDOWS_EXE := $(WINDOWS_EXE)
test-native-with-windows: test-windows test-native-build
	ctest --preset release
endif

# The 32-bit x86 legs: the program and its tests with x87 float math, and the
# unit tests again with SSE2 (g++-multilib); the float math matters to no
# other test.
M32_TOOLS := $(shell printf 'int main() { return 0; }\n' | c++ -m32 -x c++ -o /dev/null - 2>/dev/null && echo yes)
test-legs: test-m32
ifeq ($(M32_TOOLS),)
test-m32:
	@echo "Skipped the 32-bit x86 legs: they need g++-multilib."
ifeq ($(CI),true)
	@echo "Under CI the 32-bit x86 legs are required." >&2
	@exit 1
endif
else
test-m32: test-m32-x87 test-m32-sse2
test-m32-x87 test-m32-sse2: test-%:
	cmake --preset $* $(GENERATOR) $(WERROR)
	cmake --build --preset $*
	ctest --preset $*
endif

# TEST_WINDOWS_EXE names the Windows exe when it is there to be run under Wine.
# The native build goes on beside the Windows leg; its tests wait for it.
TEST_WINDOWS_EXE ?=
test-native: test-native-build
	ctest --preset release

test-native-build:
	cmake --preset release $(GENERATOR) $(WERROR) -DZERO_FINDER_WINDOWS_EXE=$(TEST_WINDOWS_EXE)
	cmake --build --preset release

windows:
	cmake --preset windows $(GENERATOR) $(WERROR)
	cmake --build --preset windows

# The Wine prefix is made while the exe is built.
test-windows: windows wine-prefix
	ctest --preset windows

wine-prefix:
	./tests/wine/wine-run build-windows/wine wineboot -i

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

bench:
	cmake --preset release $(GENERATOR) >/dev/null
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
.PHONY: package check-reproducible test-package
PACKAGE_OPTIONS := -DZERO_FINDER_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
package:
	rm -rf dist build-package/*.deb build-package/*.tar.gz build-package-windows/*.zip
	cmake --preset release -B build-package $(GENERATOR) $(WERROR) $(PACKAGE_OPTIONS) >/dev/null
	umask 022 && cmake --build build-package --target package archive
	cmake --preset windows -B build-package-windows $(GENERATOR) $(WERROR) $(PACKAGE_OPTIONS) >/dev/null
	umask 022 && cmake --build build-package-windows --target archive
	mkdir dist
	cp build-package/*.deb build-package/*.tar.gz build-package-windows/*.zip dist/
	cd dist && sha256sum -- * >SHA256SUMS && cat SHA256SUMS

check-reproducible:
	./packaging/check-reproducible

test-package: package
	./packaging/test-packages dist $(CURDIR)/build-windows/wine

clean:
	rm -rf build build-sanitize build-windows build-m32-x87 build-m32-sse2 \
	  build-clang build-fuzz build-package build-package-windows dist
