#!/bin/sh
# Builds the benches in Release (no sanitizers) and prints every job line, processor times on
# stderr. Arguments go to every bench, e.g. `bench/run_all.sh --repeat 3`. Every job runs in a
# process of its own (`--only JOB`): the jobs before it leave no memory, caches or threads behind
# that a forked side would inherit, so the table reads the same in any order.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/rel"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_SANITIZE=OFF >/dev/null
cmake --build "$build" --target bench_seek bench_transcode bench_reverse bench_split bench_gif bench_beauty bench_preview >/dev/null
for job in reencode copycut copycut_vob join3 cropwatermark keep_logo_1080i cut_keep cut_keep_opengop cut_keep_hevc cut_keep_hevc_main10 merge3_keep merge3_keep_ts editexport60; do
    "$build/bench/bench_transcode" --only "$job" "$@"
done
for job in gif10s gif_hlg1080; do
    "$build/bench/bench_gif" --only "$job" "$@"
done
# One job each.
for bench in bench_split bench_reverse bench_beauty bench_seek bench_preview; do
    "$build/bench/$bench" "$@"
done
# The preview again beside one busy process per core.
"$build/bench/bench_preview" --load "$@"
# A phone's HDR clip on a two-core machine.
"$build/bench/bench_preview" --only preview1080_hlg --cores 2 "$@"
