#!/usr/bin/env bash
# The installed game: `cmake --install` into a temporary prefix lays out what packagers
# expect; the desktop entry and the metainfo pass their validators; the installed game,
# run from another folder, answers --version, --help and a wrong option, plays a join
# through the driver and says where it looked when its assets are gone; the Debian
# package holds the same files and the right dependencies, and its game plays too.
#   usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION APP_ID CMAKE CPACK
set -euo pipefail
build=$1 src=$2 version=$3 id=$4 cmake=$5 cpack=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps installs it)"
done

echo "== cmake --install --prefix $work/prefix"
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
expected=(bin/tabrilo share/tabrilo/stations.json share/tabrilo/world.json
  share/tabrilo/DejaVuSans.ttf share/tabrilo/materials/block.png share/tabrilo/audio/join.ogg
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg")
for size in 16 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do [ -e "$prefix/$f" ] || fail "cmake --install left out $f"; done
[ -x "$prefix/bin/tabrilo" ] || fail "bin/tabrilo is not executable"
# Each icon is a PNG of the size its folder names.
for size in 16 32 48 64 128 256 512; do
  got=$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read(24)
assert d[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
print("%dx%d" % struct.unpack(">II", d[16:24]))' "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
  [ "$got" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $got"
done

echo "== validators"
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -qx "Exec=tabrilo" "$desktop" || fail "the desktop entry does not start tabrilo"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
# Every screenshot the metainfo names is one the screenshot tour writes.
shots=$(grep -o '[^/<>]*\.png</image>' "$metainfo" | sed 's/\.png<\/image>//')
[ -n "$shots" ] || fail "the metainfo names no screenshots"
for shot in $shots; do
  grep -q "shot $shot\$" "$src/scripts/screenshots" || fail "the tour writes no screenshot $shot"
done

echo "== the installed game, from another folder"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset TABRILO_ASSETS
game=$prefix/bin/tabrilo
[ "$("$game" --version)" = "tabrilo $version" ] || fail "--version says $("$game" --version)"
"$game" --help | grep -q -- "--headless" || fail "--help lists no --headless"
status=0
"$game" --frobnicate 2>"$work/err.txt" || status=$?
[ "$status" = 2 ] || fail "an unknown option exits $status"
grep -q 'unknown option "--frobnicate"' "$work/err.txt" || fail "unknown option: $(cat "$work/err.txt")"
python3 "$src/tests/e2e/run_scenario.py" "$game" "$src/tests/e2e/view_join.jsonl"
# Without its assets the game says in one line where it looked.
mv "$prefix/share/tabrilo" "$prefix/share/tabrilo-away"
status=0
"$game" --headless </dev/null >/dev/null 2>"$work/err.txt" || status=$?
mv "$prefix/share/tabrilo-away" "$prefix/share/tabrilo"
[ "$status" = 2 ] || fail "missing assets exit $status"
[ "$(wc -l <"$work/err.txt")" = 1 ] || fail "missing assets say: $(cat "$work/err.txt")"
grep -q "no stations.json in $prefix/share/tabrilo" "$work/err.txt" ||
  fail "missing assets say: $(cat "$work/err.txt")"

echo "== the Debian package"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
deb=$(ls "$work/package"/tabrilo_"$version"_*.deb)
echo "-- $(basename "$deb"): contents"
dpkg-deb -c "$deb" | awk '{print $1, $3, $6, $7, $8}'
depends=$(dpkg-deb -f "$deb" Depends)
echo "-- dependencies: $depends"
for dep in libcairo2 librsvg2-2 libfreetype6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libvorbisfile3 \
  fonts-dejavu-core; do
  echo "$depends" | grep -qE "(^|, )$dep( |,|$)" || fail "the package does not depend on $dep"
done
contents=$(dpkg-deb -c "$deb")
for f in "${expected[@]}"; do
  echo "$contents" | grep -q " \./usr/$f\( \|$\)" || fail "the package lacks /usr/$f"
done
dpkg-deb -x "$deb" "$work/root"
[ "$("$work/root/usr/bin/tabrilo" --version)" = "tabrilo $version" ] || fail "the packaged --version"
python3 "$src/tests/e2e/run_scenario.py" "$work/root/usr/bin/tabrilo" "$src/tests/e2e/view_join.jsonl"
echo "== installed and packaged"
