# Wardex: two commands for a newcomer (as root on Debian, or with sudo):
#   make run    installs what is missing, builds, and starts the program on the embedded database
#   make test   installs what is missing, builds, and runs every test on SQLite and PostgreSQL
#   make package  builds the Debian package (build/wardex_<version>_<arch>.deb) and checks it
#   make package-check  installs that package in a minimal Debian 12 system and runs it there
BUILD ?= build
JOBS ?= $(shell nproc)
DEPS_STAMP := $(BUILD)/.deps-installed
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

PACKAGES := build-essential cmake ninja-build pkg-config ccache \
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql qt6-charts-dev qt6-image-formats-plugins \
  libgl1-mesa-dev libsodium-dev libxlsxwriter-dev libsqlite3-dev fonts-liberation2 \
  postgresql postgresql-contrib xvfb xauth poppler-utils file lintian python3-openpyxl \
  help2man appstream desktop-file-utils libzint-dev zbar-tools

.PHONY: run test build deps configure package package-check screenshots clean fhir-validator

deps: $(DEPS_STAMP)
$(DEPS_STAMP): Makefile
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi
	@mkdir -p $(BUILD) && touch $@

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $$(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/wardex

# The FHIR validator the export tests run (pinned npm packages; nothing is fetched at run time).
# Debian's npm is installed only when there is none: a Node.js that brings its own npm
# conflicts with Debian's package.
FHIR_VALIDATOR_SOURCES := $(addprefix tools/fhir-validator/,package.json package-lock.json validate validate.js)
fhir-validator: $(BUILD)/fhir-validator/node_modules/.package-lock.json
$(BUILD)/fhir-validator/node_modules/.package-lock.json: $(FHIR_VALIDATOR_SOURCES)
	@command -v npm >/dev/null || { $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q nodejs npm; }
	@mkdir -p $(BUILD)/fhir-validator
	cp $(FHIR_VALIDATOR_SOURCES) $(BUILD)/fhir-validator/
	cd $(BUILD)/fhir-validator && npm ci --no-audit --no-fund --ignore-scripts
	@touch $@

# Uses WARDEX_TEST_PG when it is set; otherwise starts a throw-away PostgreSQL on port 54329.
test: build fhir-validator
	@if [ -z "$$WARDEX_TEST_PG" ]; then export WARDEX_TEST_PG=$$(scripts/test-postgres.sh); fi; \
	echo "PostgreSQL for tests: $${WARDEX_TEST_PG%%:*}://...@$${WARDEX_TEST_PG##*@}"; \
	cd $(BUILD) && WARDEX_TEST_PG=$$WARDEX_TEST_PG QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS)

package: build
	desktop-file-validate packaging/wardex.desktop
	appstreamcli validate --no-net packaging/org.wardex.Wardex.metainfo.xml
	rm -f $(BUILD)/wardex_*.deb
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error --tag-display-limit 0 $(BUILD)/wardex_*.deb

# Installs the package into a minimal Debian 12 system (debootstrap, cached in
# /var/cache/wardex-package-check) and runs the programs there offscreen. Downloads a base
# system the first time: by hand and before a release, not in CI.
package-check: package
	@command -v debootstrap >/dev/null || $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
	$(SUDO) scripts/package-check.sh $(BUILD)/wardex_*.deb

# The user guide's pictures: the demonstration hospital at a fixed seed and last day, each
# screen the guide describes at 1366x768 offscreen, into docs/images/.
SHOTS_DB := $(BUILD)/screenshots/demo.db
SHOTS_DAY := 2026-03-12
screenshots: build
	rm -rf $(BUILD)/screenshots && mkdir -p $(BUILD)/screenshots
	printf 'Screenshots-1\n' | $(BUILD)/tools/wardex-admin demo --database $(SHOTS_DB) --seed 7 --until $(SHOTS_DAY)
	$(BUILD)/tools/wardex-screenshots --database $(SHOTS_DB) --out docs/images --day $(SHOTS_DAY)

clean:
	rm -rf $(BUILD)
