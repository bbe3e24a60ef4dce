#!/usr/bin/env bash
# Builds the Debian package (build-release/package/brelvane_<version>_<arch>.deb) from a Release tree
# without the tests; installs what the build needs first, and checks the package with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVANE_BUILD_TESTS=OFF
cmake --build build-release
cpack --config build-release/CPackConfig.cmake -G DEB -B build-release/package
ls build-release/package/*.deb
# Debian's checks of the package: any error fails the build; warnings and notes are printed.
lintian --fail-on error --allow-root build-release/package/*.deb
