#!/usr/bin/env bash
# Builds the Debian packages of the app and of the development backend with
# CPack: build/packages/veltrincrm_<version>_<arch>.deb and
# build/packages/veltrincrm-devserver_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/build.sh
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$BUILD_DIR/packages"
ls "$BUILD_DIR"/packages/*.deb
