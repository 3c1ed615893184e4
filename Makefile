# Two set-up commands: `make demo` and `make test`. Both wrap CMake, and
# first install the Debian packages they lack (scripts/debian-packages.txt).
BUILD         ?= build
TEST_BUILD    ?= build-test
PACKAGE_BUILD ?= build-package
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

NEED := scripts/need-packages.sh

.PHONY: all demo test bench install package clean windows test-windows package-windows

# The two programs, svmenu and svcmd: no tests, no benchmark.
all:
	@$(NEED) "make $(or $(MAKECMDGOALS),all)" build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSVMENU_TESTS=OFF -DSVMENU_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

demo: all
	@if [ -x scripts/demo.sh ]; then scripts/demo.sh $(BUILD); else $(BUILD)/svmenu; fi

test:
	@$(NEED) "make test" build tests package
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSVMENU_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	@$(NEED) "make bench" build tests bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSVMENU_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@if [ -x build-bench/bench/svmenu_bench ]; then build-bench/bench/svmenu_bench; else echo "no benchmark built"; fi

# svmenu.exe for the Windows console, cross-built with mingw-w64.
WINDOWS_BUILD   ?= build-windows
WINE_TEST_BUILD ?= build-wine-test
# Its tests' GoogleTest is built from Debian's sources, so it needs the tests'
# packages too.
windows:
	@$(NEED) "make $(or $(MAKECMDGOALS),windows)" build tests windows
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DSVMENU_PACKAGE_DIR=$(CURDIR)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target svmenu

# The Windows tests under wine: the cross-built tests through CTest, then
# svmenu.exe end to end in a pseudo-terminal, all in one wine session.
test-windows:
	@$(NEED) "make test-windows" build tests windows
	$(MAKE) --no-print-directory windows
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake -S . -B $(WINE_TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSVMENU_WINDOWS_EXE=$(abspath $(WINDOWS_BUILD))/svmenu.exe
	cmake --build $(WINE_TEST_BUILD) -j $(JOBS) --target wine_tests
	scripts/wine-session.sh sh -c 'cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS) && cd $(abspath $(WINE_TEST_BUILD)) && ctest --output-on-failure -L "wine|windows"'

# make package-windows: svmenu-VERSION-windows-x86_64.zip here, svmenu.exe
# and a README.txt with the README's Windows section, checked once made.
package-windows: windows
	cmake --build $(WINDOWS_BUILD) --target windows_package

# make install PREFIX=/opt/svmenu (default: CMake's, /usr/local)
install: all
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# make package: in build-package/, the Debian source package and the .deb,
# built by dpkg-buildpackage from a copy of this tree, and the .tar.gz of the
# programs; lintian checks the .deb and the .dsc (scripts/make-package.sh).
package:
	@$(NEED) "make package" build package
	scripts/make-package.sh . $(PACKAGE_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(PACKAGE_BUILD) build-bench $(WINDOWS_BUILD) $(WINE_TEST_BUILD)
	rm -f svmenu_*.deb svmenu_*.tar.gz svmenu-*-windows-x86_64.zip
