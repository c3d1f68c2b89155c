# The two commands of the README, and the sanitizer run CI adds.
#   make demo   builds the driver and the tool, shows the bundled example tables
#   make test   builds everything and runs every test
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: setup build demo test test-sanitize bench clean

setup:
	@scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	$(BUILD)/bin/flatfile describe
	@echo
	$(BUILD)/bin/flatfile show examples/customers.txt
	@echo
	$(BUILD)/bin/flatfile show examples/customers.txt --backward --limit 3
	@echo
	$(BUILD)/bin/flatfile show examples/customers.txt --logical
	@echo
	$(BUILD)/bin/flatfile show examples/orders.txt --logical

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# clang++ with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
	  -DORM_SANITIZE=ON -DORM_BUILD_BENCH=OFF
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORM_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target ormflt_bench
	build-bench/bin/ormflt_bench

clean:
	rm -rf build build-sanitize build-bench
