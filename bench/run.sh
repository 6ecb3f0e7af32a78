#!/usr/bin/env bash
# Runs every benchmark on a Release build and rewrites the README's performance table (between
# its perf-table markers) with the figures, the machine and the date:
#   bench/run.sh            builds into build-bench/ (PB_BENCH_BUILD=DIR for elsewhere)
# Each bench_* program gets at most PB_BENCH_LIMIT seconds (default 900); the headless driver is
# timed from outside for the launch and its memory measured, beside the same figures of the
# build before this round of work (commit 8426de2, built once into $build/base, PB_BENCH_BASE=DIR
# for elsewhere), in one paired run. Not part of the test suite or CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PB_BENCH_BUILD:-$root/build-bench}
limit=${PB_BENCH_LIMIT:-900}
jobs=${PB_JOBS:-6}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPB_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null

# The earlier build the goals are measured against: its driver only, on the same pictures.
base_commit=8426de2
base=${PB_BENCH_BASE:-$build/base}
if [ ! -x "$base/build/desktop/picturebook" ]; then
    echo "building the earlier build ($base_commit) into $base"
    [ -d "$base/src" ] || git -C "$root" worktree add --detach "$base/src" "$base_commit" >/dev/null
    cmake -S "$base/src" -B "$base/build" -DCMAKE_BUILD_TYPE=Release -DPB_TESTS=OFF -DPB_BENCH=OFF >/dev/null
    cmake --build "$base/build" -j "$jobs" --target picturebook >/dev/null
fi

load_start=$(cut -d" " -f1 /proc/loadavg)
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for program in "$build"/bench/bench_*; do
    name=$(basename "$program")
    echo "running $name (at most $limit s)"
    if ! (cd "$build" && timeout "$limit" "$program" --benchmark_out="$results/$name.json" \
              --benchmark_out_format=json >"$results/$name.txt" 2>&1); then
        echo "$name failed or ran out of time; see $results/$name.txt" >&2
    fi
done
# The same screens with every picture decoded three times over (real art decodes slower than the
# placeholder pack): opening them and changing pages.
echo "running bench_screens with decoding three times slower"
(cd "$build" && PB_DECODE_REPEAT=3 timeout "$limit" "$build/bench/bench_screens" --benchmark_filter='^(build|change|gles_change|ads)/' \
     --benchmark_out="$results/bench_screens_slow.json" --benchmark_out_format=json \
     >"$results/bench_screens_slow.txt" 2>&1) || echo "the slow-decoding run failed; see $results/bench_screens_slow.txt" >&2
python3 "$root/bench/table.py" --build "$build" --base "$base/build" --results "$results" --readme "$root/README.md" \
    --load-start "$load_start"
