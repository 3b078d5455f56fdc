# The two commands for a newcomer:
#   make run    builds the game and starts it on the bundled sample data
#   make test   builds with the sanitizers and runs every test headless
# Both install what is missing first (scripts/setup). CI also runs
#   make test-release   the same tests in an optimised build without sanitizers
# and passes WERROR=ON to both.

JOBS ?= $(shell nproc)
WERROR ?= OFF
RELEASE_DIR := build/release
TEST_DIR := build/test
TEST_RELEASE_DIR := build/test-release
TEST_ENV := SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy PURRWOOF_HEADLESS=1

.PHONY: run test test-release setup

setup:
	@bash scripts/setup

run: setup
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPURRWOOF_TESTS=OFF -DPURRWOOF_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)
	@# 123: the window was closed; 3: the configuration or the road named a
	@# state that nothing registers (the game shows "Unknown Project" with
	@# the name in its log and message box and stops).
	@cd $(RELEASE_DIR)/game && ../main/purrwoof; code=$$?; \
	  if [ $$code -ne 0 ] && [ $$code -ne 123 ] && [ $$code -ne 3 ]; then exit $$code; fi

# Line tables are all the sanitizers need for their reports, and they cut
# a fifth of the compile time; the benchmarks are built (and
# checked for warnings) by the optimised test build.
test: setup
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPURRWOOF_SANITIZE=ON -DPURRWOOF_WERROR=$(WERROR) \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DPURRWOOF_BENCH=OFF >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && $(TEST_ENV) \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  || { bash "$(CURDIR)/scripts/test-failures" "$(CURDIR)/$(TEST_DIR)"; exit 1; }

# Some faults show only where the allocator reuses addresses and the
# optimiser works: the same tests, optimised, without sanitizers.
test-release: setup
	@cmake -S . -B $(TEST_RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPURRWOOF_WERROR=$(WERROR) >/dev/null
	@cmake --build $(TEST_RELEASE_DIR) -j $(JOBS)
	@cd $(TEST_RELEASE_DIR) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS) --timeout 600 \
	  || { bash "$(CURDIR)/scripts/test-failures" "$(CURDIR)/$(TEST_RELEASE_DIR)"; exit 1; }
