#!/usr/bin/env bash
# The Debian package: named after the project's version, with its library dependencies and the
# installed files, and without lintian errors.
# Usage: PackageTest.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$work/dorrik_${version}_amd64.deb
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"

control=$(dpkg-deb -f "$deb")
[[ $control == *"Version: $version"* ]] || fail "control: $control"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libc6 libcanberra0 libpulse0 libsndfile1; do
    [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/Dorrik ./usr/share/applications/org.example.Dorrik.desktop \
    ./usr/share/metainfo/org.example.Dorrik.metainfo.xml ./usr/share/man/man1/Dorrik.1.gz \
    ./usr/share/icons/hicolor/48x48/apps/org.example.Dorrik.png ./usr/share/doc/dorrik/copyright; do
    [[ $contents == *" $file"$'\n'* || $contents == *" $file" ]] || fail "$file not packed"
done

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(cat "$work/lintian.log")"
cat "$work/lintian.log"
echo "package $(basename "$deb"): ok"
