# Two set-up commands: `make demo` and `make test`. Both wrap CMake.
BUILD         ?= build
TEST_BUILD    ?= build-test
PACKAGE_BUILD ?= build-package
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all demo test bench install package clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

demo: all
	@if [ -x scripts/demo.sh ]; then scripts/demo.sh $(BUILD); else $(BUILD)/svmenu; fi

test:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSVMENU_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DSVMENU_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@if [ -x build-bench/bench/svmenu_bench ]; then build-bench/bench/svmenu_bench; else echo "no benchmark built"; fi

# make install PREFIX=/opt/svmenu (default: CMake's, /usr/local)
install: all
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# make package: svmenu_VERSION_ARCH.deb and .tar.gz here, from a Release tree.
package:
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DSVMENU_SANITIZE=OFF \
	  -DSVMENU_TESTS=OFF -DSVMENU_BENCH=OFF -DSVMENU_PACKAGE_DIR=$(CURDIR)
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cmake --build $(PACKAGE_BUILD) --target package

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(PACKAGE_BUILD) build-bench
	rm -f svmenu_*.deb svmenu_*.tar.gz
