# Two commands set up everything on a fresh Debian 12 machine:
#   make play   installs what is missing, builds, and starts the game
#   make test   installs what is missing, builds, and runs every test
#   make test-sanitize   every test but the screenshots once more under ASan and UBSan
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
# Extra CMake settings, e.g. CMAKE_ARGS=-DSNIPER_WERROR=ON (CI).
CMAKE_ARGS ?=
# The build uses every core the machine has; the tests keep to two at a time, as the
# screenshot tests start an X server each (xvfb-run -a) and many at once race for displays.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := g++ cmake ninja-build pkg-config libyaml-cpp-dev libglm-dev libsqlite3-dev \
            libfreetype-dev fonts-dejavu-core nlohmann-json3-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl-dev libstb-dev \
            libbullet-dev xvfb xauth libgl1-mesa-dri
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: play test test-sanitize build deps bench clean

play: build
	./$(BUILD)/sniper

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# Every test of sniper_tests, the playthroughs included, runs once more against the binary
# built with the sanitizers: a memory error, undefined behaviour or a leak of the game's own
# fails it. The system libraries' own leaks are listed in tools/sanitizer.supp. Runs that open
# a GL window (the screenshot tests, the offscreen-driver run) are left out: Mesa's driver
# leaks from a module it has unloaded by the time the leak check runs, which no suppression can
# name; so are the drawing tests, which this build does not make.
SANITIZE_EXCLUDE := Screenshot|NoDisplay.TheOffscreenDriver|sniper_drawing_tests
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizer.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNIPER_SANITIZE=ON $(CMAKE_ARGS)
	$(SANITIZE_ENV) cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target sniper sniper_tests check_content
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j2 -E '$(SANITIZE_EXCLUDE)'

bench: build
	./$(BUILD)/bench/sniper_bench

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j$(JOBS)

# Installs only the packages that are not there yet, so a set-up machine needs no root.
deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

clean:
	rm -rf $(BUILD)
