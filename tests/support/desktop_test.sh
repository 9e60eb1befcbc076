# The opening of a desktop test script: a scratch folder, the private desktop's helpers
# (scripts/desktop.sh), everything started ended and the folder removed at the exit, and a way
# to fail that shows the desktop's logs.
work=$(mktemp -d)
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/desktop.sh"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
    echo "FAIL: $*" >&2
    cat "$work"/*.log >&2 2>/dev/null || true
    exit 1
}
