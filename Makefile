# The two commands of the README: `make run` and `make test`.
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder.
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
KV_SANITIZE := ON
else
BUILD_DIR ?= build
KV_SANITIZE := OFF
endif
BUILD_TYPE ?= RelWithDebInfo

.PHONY: run test build deps clean

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKELVAMORAN_SANITIZE=$(KV_SANITIZE) > $(BUILD_DIR).configure.log 2>&1 || { cat $(BUILD_DIR).configure.log; exit 1; }
	@cmake --build $(BUILD_DIR) -j2

run: build
	@bash scripts/run.sh $(BUILD_DIR)

test: build
	@bash scripts/test.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR).configure.log
