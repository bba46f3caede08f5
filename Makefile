# Borvane: two commands matter, `make run` and `make test`.
BUILD    ?= build
JOBS     ?= $(shell nproc)
VAR      := $(CURDIR)/var
RUN_PORT ?= 2121

# The sanitizer build lives beside the ordinary one.
SANITIZE_BUILD ?= build-sanitize
# Leaks in the system's libraries (ODBC drivers, fontconfig) are theirs, not ours: see tests/sanitizer.
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps configure build run test check-sanitize clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what it runs: the server and the tool that prepares its database.
run: deps configure
	@cmake --build $(BUILD) -j $(JOBS) --target borvane borvane-db
	@scripts/prepare-instance "$(VAR)" "$(RUN_PORT)" "$(CURDIR)/$(BUILD)"
	@echo "Borvane: settings in $(VAR)/config/Calvenor/Borvane.ini; stop with Ctrl+C"
	@cd "$(VAR)" && env XDG_CONFIG_HOME="$(VAR)/config" XDG_RUNTIME_DIR="$(VAR)/runtime" \
		ODBCSYSINI="$(VAR)/odbc" ODBCINI="$(VAR)/odbc/odbc.ini" "$(CURDIR)/$(BUILD)/borvane"

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The unit and window suites under AddressSanitizer and UndefinedBehaviorSanitizer.
check-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBORVANE_SANITIZE=ON
	env $(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && env $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 -LE e2e

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
