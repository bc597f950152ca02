#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Quick when all is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  cmake ninja-build g++ pkg-config python3 git ca-certificates
  qt6-base-dev qt6-declarative-dev qt6-declarative-private-dev qt6-base-private-dev
  qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libqrencode-dev
  libzxcvbn-dev libx11-dev
  libcpp-httplib-dev libsqlite3-dev libssl-dev openssl
  qt6-qpa-plugins libsecret-1-0 libgl1-mesa-dri fonts-dejavu-core
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qttest
  qml6-module-qt-labs-platform qt6-translations-l10n
  xvfb xauth x11-utils dbus dbus-x11 gnome-keyring libsecret-tools zbar-tools imagemagick python3-dbus
  curl fonts-noto-color-emoji woff2
  libbenchmark-dev
  desktop-file-utils appstream dpkg-dev file lintian
  clang-format clang-tidy lld
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 xdotool
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
apt_updated=""
apt_install() {
  if [ -z "$apt_updated" ]; then $SUDO apt-get update -qq; apt_updated=1; fi
  # Through env: sudo drops DEBIAN_FRONTEND from the caller's environment.
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}
if [ ${#missing[@]} -gt 0 ]; then
  apt_install "${missing[@]}"
fi

# Fonts come from the npm registry (SIL OFL / Apache-2.0); they are embedded at
# build time, so a failed download stops here instead of giving a build without them.
FONT_DIR=third_party/fonts
mapfile -t FONT_FILES < <(grep -oE '[A-Za-z0-9_-]+\.(ttf|woff2)' cmake/fonts.cmake)
[ ${#FONT_FILES[@]} -gt 0 ] || { echo "setup: no font list in cmake/fonts.cmake" >&2; exit 1; }
fonts_missing() {
  local f
  for f in "${FONT_FILES[@]}"; do [ -f "$FONT_DIR/$f" ] || { echo "$f"; return 0; }; done
  return 1
}
if fonts_missing >/dev/null; then
  # npm is needed only here; the machine may already ship its own Node.js.
  command -v npm >/dev/null 2>&1 || apt_install nodejs npm
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  if ! (cd "$tmp" && npm init -y >/dev/null && npm install --loglevel=error --no-audit --no-fund \
      @expo-google-fonts/sora @expo-google-fonts/plus-jakarta-sans @material-design-icons/font >/dev/null); then
    echo "setup: the font packages could not be fetched from the npm registry (${npm_config_registry:-default registry}); the build needs them" >&2
    exit 1
  fi
  mkdir -p "$FONT_DIR"
  find "$tmp/node_modules/@expo-google-fonts/sora" -name 'Sora_*.ttf' -exec cp {} "$FONT_DIR/" \;
  find "$tmp/node_modules/@expo-google-fonts/plus-jakarta-sans" -name 'PlusJakartaSans_*.ttf' -exec cp {} "$FONT_DIR/" \;
  # The icon fonts ship as WOFF2 only; plain TrueType spares the app a Brotli
  # decompression at every start.
  for icons in material-icons material-icons-outlined; do
    cp "$tmp/node_modules/@material-design-icons/font/$icons.woff2" "$tmp/"
    woff2_decompress "$tmp/$icons.woff2" >/dev/null
    cp "$tmp/$icons.ttf" "$FONT_DIR/"
  done
  if absent=$(fonts_missing); then
    echo "setup: $absent is not in the font packages; the build needs it" >&2
    exit 1
  fi
  touch "$FONT_DIR/.complete"
fi
