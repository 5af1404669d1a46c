# The user's commands, each a name for what CMake, CTest or one script does;
# `make help` lists them. GNU make (gmake on the BSDs).

PREFIX ?= /usr/local
MAKEFLAGS += --no-print-directory
# A new build folder is made with Ninja where ninja is installed; one that
# exists keeps the generator it was made with.
CMAKE := CMAKE_GENERATOR="$${CMAKE_GENERATOR:-$$(command -v ninja >/dev/null 2>&1 && echo Ninja)}" cmake
# The native build: the program, and every leg's tests.
BUILD := build/native
# What make install installed, a record per prefix, kept apart from the build
# folders, so that neither a new build nor make clean makes make uninstall
# forget an installation.
RECORD := install-record
# tests TEST_PRESET [LEG]: the native build configured and brought up to
# date, then the preset's tests (those of LEG alone, by its label), then the
# closing lines. As many run at once as CTEST_PARALLEL_LEVEL says, else as
# there are processors.
tests = rm -f $(BUILD)/ctest-results.xml; \
  $(CMAKE) --preset native --log-level=NOTICE && cmake --build --preset native && \
  CTEST_PARALLEL_LEVEL=$${CTEST_PARALLEL_LEVEL:-$$(nproc 2>/dev/null || echo 2)} \
    ctest --preset $(1) $(if $(2),--label-regex '^$(2)$$'); status=$$?; \
  ./tests/summary $(BUILD) $(or $(2),$(1)) || status=1; exit $$status

.PHONY: all run help test test-package test-% install uninstall clean package check-reproducible bench fuzz
# One command at a time, each using every processor: two at once would build
# the same folders.
.NOTPARALLEL:

all:
	$(CMAKE) --preset native -B $(BUILD) --log-level=NOTICE
	cmake --build $(BUILD) --target zero_finder

run: all
	$(BUILD)/zero_finder

help:
	@echo 'make                  build the release program into $(BUILD)/zero_finder'
	@echo 'make run              build it and run it'
	@echo 'make test             every leg'"'"'s tests, each leg built first; legs whose tools are missing are skipped'
	@echo 'make test-LEG         one leg'"'"'s tests, e.g. make test-native (the quick loop), make test-aarch64'
	@echo '                      legs: '"$$(cmake -P cmake/legs.cmake -- leg | tr '\n' ' ')"
	@echo 'make install PREFIX=/usr/local   the stripped program, its manual page and docs'
	@echo 'make uninstall PREFIX=/usr/local remove what make install put into that prefix'
	@echo 'make package          the release packages, the source tarball and their SHA256SUMS, into dist/'
	@echo 'make test-package     the packages of make package, checked, installed and run as a user would'
	@echo 'make check-reproducible   build the packages four ways from HEAD and compare them'
	@echo 'make bench            the benchmarks'
	@echo 'make fuzz             the key decoders'"'"' fuzz targets, FUZZ_SECONDS each (or FUZZ_RUNS inputs)'
	@echo 'make clean            remove the build folders and dist/ (not $(RECORD)/)'
	@echo 'make help             this list'

test:
	@$(call tests,test)

# The release packages' tests.
test-package:
	@$(call tests,package)

# One leg's tests, but the checks that build the tree again (the preset one-leg).
test-%:
	@$(call tests,one-leg,$*)

# Installed stripped, as in the packages, and recorded. As root (sudo make
# install) in a tree of a user's, what the install wrote into the tree is
# given back to the tree's owner.
install:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(MAKE) all
	cmake --build $(BUILD) --target zero_finder
	cmake --install $(BUILD) --prefix $(PREFIX) --strip
	@cmake -DBUILD=$(BUILD) -DRECORD=$(RECORD) -DPREFIX=$(PREFIX) -P cmake/install-record.cmake

uninstall:
	@cmake -DRECORD=$(RECORD) -DPREFIX=$(PREFIX) -DUNINSTALL=ON -P cmake/install-record.cmake

package:
	$(CMAKE) -P packaging/make-packages.cmake

check-reproducible:
	./tests/checks/check-reproducible

FUZZ_SECONDS ?= 60
FUZZ_RUNS ?=
fuzz:
	$(CMAKE) --preset fuzz --log-level=NOTICE
	cmake --build --preset fuzz
	./fuzz/run build/fuzz $(if $(FUZZ_RUNS),--runs $(FUZZ_RUNS),--seconds $(FUZZ_SECONDS))

# The scan's time per sample, and each whole run's instructions against plain
# C, the static musl program's too.
bench:
	$(CMAKE) -DBUILD_LEG=musl -P cmake/legs.cmake
	$(CMAKE) --preset bench --log-level=NOTICE
	cmake --build --preset bench --target bench

# Every build is under build/; the install record is kept: make uninstall
# still removes what make install installed.
clean:
	rm -rf build dist
	@if [ -n "$$(ls $(RECORD) 2>/dev/null)" ]; then \
	  echo "$(RECORD)/ still holds what make install installed; make uninstall removes it."; fi
