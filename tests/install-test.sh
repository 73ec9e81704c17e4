#!/usr/bin/env bash
# cmake --install into a temporary prefix gives what a Linux desktop looks
# for: the binary, a valid desktop entry and metainfo, the icons.
set -euo pipefail
build="$1" appid="$2" version="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
[ "$("$prefix/bin/sixpockets" --version)" = "v $version" ] || fail "--version"
desktop="$prefix/share/applications/$appid.desktop"
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx "Exec=sixpockets" "$desktop" || fail "Exec"
appstreamcli validate --no-net "$prefix/share/metainfo/$appid.metainfo.xml" || fail "metainfo"
for s in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${s}x${s}/apps/sixpockets.png"
  [ -f "$png" ] || fail "no $s icon"
  # PNG signature, then IHDR width and height
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$s icon is no PNG"
  [ "$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ')" = " 0 0 $((s / 256)) $((s % 256)) 0 0 $((s / 256)) $((s % 256))" ] ||
    fail "$s icon has the wrong size"
done
echo "install: binary, desktop entry, metainfo and icons in place"
