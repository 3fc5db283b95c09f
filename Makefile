# The two commands of the README: `make run` and `make test`; `make package` builds the .deb.
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder.
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
KV_SANITIZE := ON
else
BUILD_DIR ?= build
KV_SANITIZE := OFF
endif
BUILD_TYPE ?= RelWithDebInfo
# What `make run` needs: the program and its two tools, no tests or benchmarks.
PROGRAM_TARGETS := kelvamoran kelvamoran-scale-sim kelvamoran-scale-monitor

.PHONY: run test build deps configure package clean

deps:
	@bash scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKELVAMORAN_SANITIZE=$(KV_SANITIZE) > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD_DIR) -j2

run: configure
	@cmake --build $(BUILD_DIR) -j2 --target $(PROGRAM_TARGETS)
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	@bash scripts/test.sh $(BUILD_DIR)

# kelvamoran_<version>_<arch>.deb in the build folder, from the binaries already built there.
package: configure
	@cmake --build $(BUILD_DIR) -j2 --target $(PROGRAM_TARGETS) kv_package_files
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR).configure.log
