#!/usr/bin/env bash
# scripts/deps on a package database the test plays: what counts as there, missing or
# unfinished, what apt is asked for, and another package manager that holds apt's lock for a
# while. No package is installed.
# Usage: DepsTest.sh SOURCE_DIR
set -euo pipefail
deps=$1/scripts/deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# dpkg-query: every package asked for is installed but those named in $work/states ("name
# state"); "-" stands for one dpkg knows nothing of. apt-get: refuses with the lock message as
# many times as $work/locked says, then logs its arguments.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
for package in "$@"; do
    [[ $package == -* ]] && continue
    state=$(awk -v name="$package" '$1 == name { print $2 }' "$STUB/states")
    [ "$state" = - ] || echo "$package install ok ${state:-installed}"
done
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
locked=$(<"$STUB/locked")
if ((locked > 0)); then
    echo $((locked - 1)) >"$STUB/locked"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
echo "$*" >>"$STUB/calls"
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
export STUB=$work PATH=$work/bin:$PATH

# NAME, the states, how often the lock is refused, the arguments, then the output and apt's
# calls expected.
check() {
    local name=$1 states=$2 locked=$3 arguments=$4 said=$5 calls=$6 out
    printf '%s' "$states" >"$work/states"
    echo "$locked" >"$work/locked"
    : >"$work/calls"
    # shellcheck disable=SC2086 # the arguments are words
    out=$("$deps" $arguments 2>&1) || fail "$name: scripts/deps failed: $out"
    [ "$out" = "$said" ] || fail "$name: said '$out', not '$said'"
    [ "$(<"$work/calls")" = "$calls" ] || fail "$name: asked apt for '$(<"$work/calls")', not '$calls'"
}
wait=-o\ DPkg::Lock::Timeout=600
install="$wait install -y -qq --no-install-recommends"

check "all there, triggers still to run" $'gzip triggers-pending\nfile triggers-awaited\n' 0 "" \
    "" ""
check "left half configured or unpacked" $'file half-configured\nlintian unpacked\n' 0 "" \
    "Finishing the install of: lintian file" "$install lintian file"
check "missing while another apt holds the lock" $'lintian -\ngzip not-installed\n' 2 "" \
    "Installing: gzip lintian
Waiting for another package manager to finish...
Waiting for another package manager to finish..." "$wait update -qq
$install gzip lintian"
check "only what the package needs" $'cmake -\nxvfb -\nlibrsvg2-bin -\n' 0 package \
    "Installing: cmake librsvg2-bin" "$wait update -qq
$install cmake librsvg2-bin"
echo "scripts/deps: present, unfinished and missing packages, the lock waited for: ok"
