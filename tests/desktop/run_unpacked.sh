#!/usr/bin/env bash
# usage: run_unpacked.sh PACKAGE_DIR BUILD_DIR SOURCE_DIR
# Unpacks the app's package into a scratch folder and starts the unpacked
# binary, which must reach its sign-in page with nothing from the build tree
# (fonts, icons and QML are inside it), with the window class of its desktop
# entry and a window icon. Also: every QML module the sources import comes
# from a package the .deb depends on, and the entry's icon is in the package.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(readlink -f "$1"); build=$(readlink -f "$2"); source=$(readlink -f "$3")
deb=$(find "$packages" -maxdepth 1 -name 'veltrincrm_*.deb' | head -n1)
[ -n "$deb" ] || { echo "no veltrincrm_*.deb in $packages" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
app="$root/usr/bin/veltrincrm"
[ -x "$app" ] || { echo "the package has no usr/bin/veltrincrm" >&2; exit 1; }
status=0

# The binary must not point into the trees it was built from.
for tree in "$build" "$source"; do
  if grep -qaF "$tree/" "$app"; then echo "the packaged binary names $tree" >&2; status=1; fi
done
if readelf -d "$app" | grep -qE 'RPATH|RUNPATH'; then echo "the packaged binary has a run path" >&2; status=1; fi

# The launcher entry's icon, at every size and scalable.
entry=$(find "$root/usr/share/applications" -name '*.desktop' | head -n1)
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 512x512; do
  [ -f "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ] || { echo "no $size icon $icon" >&2; status=1; }
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || { echo "no scalable icon $icon" >&2; status=1; }
[ -f "$root/usr/share/metainfo/$icon.metainfo.xml" ] || { echo "no metainfo $icon.metainfo.xml" >&2; status=1; }

# QML modules are loaded at run time, so no linker sees them: each one the
# sources import must come from a package the .deb names in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
qml_dir=$(qtpaths6 --query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)
for module in $(grep -rhoE '^import (Qt|QtQuick|QtQml|Qt5Compat)[A-Za-z0-9.]*' "$source/src" --include='*.qml' | awk '{print $2}' | sort -u); do
  qmldir="$qml_dir/${module//.//}/qmldir"
  [ -f "$qmldir" ] || { echo "QML module $module is not installed here" >&2; status=1; continue; }
  package=$(dpkg -S "$qmldir" | cut -d: -f1)
  if ! grep -qE "(^|[ ,|])$package([ ,(|]|$)" <<<"$depends"; then
    echo "QML module $module comes from $package, which Depends does not name: $depends" >&2
    status=1
  fi
done

(cd "$root" && bash "$here/on_screen.sh" /usr/bin/python3 "$here/a11y_walk.py" first-page "$app" "$entry") || status=1
exit $status
