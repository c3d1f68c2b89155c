# The commands of the README, and the sanitizer run CI adds.
#   make demo      builds the four libraries and the tool, shows the bundled example tables
#   make test      builds everything and runs every test
#   make install   builds everything and installs it under PREFIX
JOBS ?= $(shell nproc)
BUILD ?= build
PREFIX ?= /usr/local
DEMO_TARGETS = flatfile flatfile_sql ormflt01 ormix01 ormkrb01 ormcs01

.PHONY: setup configure build demo test install test-sanitize bench clean

setup:
	@scripts/setup.sh

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	$(BUILD)/bin/flatfile describe
	@echo
	$(BUILD)/bin/flatfile fields examples/customers.txt
	@echo
	$(BUILD)/bin/flatfile show examples/customers.txt
	@echo
	$(BUILD)/bin/flatfile show examples/customers.txt --backward --limit 3 --fields NAME,CITY
	@echo
	$(BUILD)/bin/flatfile show examples/customers.txt --where "BALANCE > 1000"
	@echo
	$(BUILD)/bin/flatfile count examples/orders.txt
	@echo
	$(BUILD)/bin/flatfile check examples/orders.txt
	@echo
	$(BUILD)/bin/flatfile export examples/orders.txt --format json
	@echo
	$(BUILD)/bin/flatfile sql "SELECT c.NAME, o.ITEM, o.AMOUNT FROM customers c JOIN orders o USING (CUSTNO)" \
	  examples/customers.txt examples/orders.txt

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# clang++ with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DORM_SANITIZE=ON -DORM_BUILD_BENCH=OFF
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORM_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target ormflt_bench
	build-bench/bin/ormflt_bench

clean:
	rm -rf build build-sanitize build-bench
