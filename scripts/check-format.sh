#!/usr/bin/env bash
# Checks that every tracked C++ source is formatted as .clang-format says, with the formatter
# version pinned (Debian's clang-format-14), so that a newer formatter on a developer's machine
# cannot make CI fail. `scripts/check-format.sh --fix` formats them in place instead.
set -uo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14
if ! command -v "$formatter" >/dev/null 2>&1; then
    source scripts/deps.sh
    pb_install_deps
fi
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
if [ "${1:-}" = --fix ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
if "$formatter" --dry-run --Werror "${files[@]}" 2>/tmp/pb-format.$$; then
    rm -f /tmp/pb-format.$$
    echo "formatting: ${#files[@]} files as .clang-format says"
    exit 0
fi
grep -E '^[^ ].*: (error|warning):' /tmp/pb-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
rm -f /tmp/pb-format.$$
echo "run scripts/check-format.sh --fix (clang-format-14) and commit the result"
exit 1
