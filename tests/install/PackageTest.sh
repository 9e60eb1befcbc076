#!/usr/bin/env bash
# The Debian package: named after the project's version, with its library dependencies and the
# installed files, built with Debian's hardening, the same package each time the same build is
# packed, and without lintian errors.
# Usage: PackageTest.sh BUILD_DIR VERSION APP_ID
set -euo pipefail
build=$1
version=$2
app_id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

pack() {
    cpack --config "$build/CPackConfig.cmake" -B "$1" >"$work/cpack.log" 2>&1 ||
        fail "cpack: $(cat "$work/cpack.log")"
    [ -f "$1/dorrik_${version}_amd64.deb" ] || fail "no dorrik_${version}_amd64.deb: $(ls "$1")"
}
pack "$work"
deb=$work/dorrik_${version}_amd64.deb
# Packed again a while later, the same build gives the same package, byte for byte.
sleep 1.1
pack "$work/again"
cmp "$deb" "$work/again/dorrik_${version}_amd64.deb" || fail "packing the same build twice differs"

control=$(dpkg-deb -f "$deb")
[[ $control == *"Version: $version"* ]] || fail "control: $control"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libc6 libcanberra0 libpulse0 libsndfile1; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/dorrik "./usr/bin/Dorrik -> dorrik" \
    ./usr/share/applications/$app_id.desktop ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/man/man1/dorrik.1.gz "./usr/share/man/man1/Dorrik.1.gz -> dorrik.1.gz" \
    ./usr/share/icons/hicolor/48x48/apps/$app_id.png \
    ./usr/share/icons/hicolor/scalable/apps/$app_id.svg ./usr/share/doc/dorrik/copyright; do
    [[ $contents == *" $file"$'\n'* || $contents == *" $file" ]] || fail "$file not packed"
done

# Its notes too (-I): the hardening lintian finds missing is only noted.
lintian -I --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
cat "$work/lintian.log"
notes=$(<"$work/lintian.log")
[[ $notes != *hardening-* ]] || fail "the program lacks Debian's hardening"
echo "package $(basename "$deb"): ok"
