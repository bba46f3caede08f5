# Borvane: two commands matter, `make run` and `make test`.
BUILD    ?= build
JOBS     ?= $(shell nproc)
VAR      := $(CURDIR)/var
RUN_PORT ?= 2121

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	@scripts/prepare-instance "$(VAR)" "$(RUN_PORT)" "$(CURDIR)/$(BUILD)"
	@echo "Borvane: connect with  ftp -p 127.0.0.1 $(RUN_PORT)  (settings in $(VAR)/config/Calvenor/Borvane.ini)"
	@cd "$(VAR)" && env XDG_CONFIG_HOME="$(VAR)/config" ODBCSYSINI="$(VAR)/odbc" ODBCINI="$(VAR)/odbc/odbc.ini" \
		"$(CURDIR)/$(BUILD)/borvane"

test: deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD)
