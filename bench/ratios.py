#!/usr/bin/env python3
"""Ratios of our side to its peers from one Google Benchmark JSON output.

    bench_json --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
        --benchmark_out=out.json --benchmark_out_format=json
    python3 bench/ratios.py out.json

Each repetition of our benchmark is divided by the same repetition of the
peer's (interleaved runs sit close in time); the median of those ratios is
printed with their quartiles, smallest and largest. Figures: real time, except CPU time
for the SQL inserts (their commit waits for the disk), the median batch for
the concurrent HTTP batches, and the counted bytes and blocks of
bench_json_memory. Below 1 our side is faster or smaller.
"""
import json
import re
import statistics
import sys
from collections import defaultdict


def peers_of(name, names):
    """(peer name, label) pairs to compare the benchmark `name` with."""
    found = []
    if "/lirvo" in name:
        for peer in ("rapidjson", "rapidjson_utf8", "nlohmann"):
            other = name.replace("/lirvo", "/" + peer)
            if other in names:
                found.append((other, peer))
    for ours, theirs in (("EngineSynchronousSequential", "CurlSequential"),
                         ("EngineSequential", "CurlSequential"),
                         ("EngineConcurrent", "CurlConcurrent")):
        if name.startswith(ours):
            other = theirs + name[len(ours):]
            if other in names:
                found.append((other, "libcurl"))
            reference = theirs + "OneBuffer" + name[len(ours):]
            if reference in names:
                found.append((reference, "libcurl, one buffer"))
            break
    if name.startswith("BM_InsertWrapper"):
        found.append(("BM_InsertRaw/copied:1", "plain, copied"))
    if name.startswith("BM_ReadWrapper"):
        found.append(("BM_ReadRaw", "plain"))
    return [(other, label) for other, label in found if other in names]


def metrics_of(name):
    if name.startswith("memory/"):
        return ["peak_MiB", "held_MiB", "blocks"]
    if "Concurrent" in name:
        return ["batch_median_ms"]
    if name.startswith("BM_Insert"):
        return ["cpu_time"]
    return ["real_time"]


def main(path):
    with open(path) as f:
        report = json.load(f)
    runs = defaultdict(list)  # name -> figures per repetition, in order
    for run in report["benchmarks"]:
        if run.get("run_type") == "aggregate" or run.get("error_occurred"):
            continue
        name = re.sub(r"/(process_time|real_time|iterations:\d+)", "", run["run_name"])
        runs[name].append(run)
    for name in runs:
        for other, label in peers_of(name, runs):
            for metric in metrics_of(name):
                ratios = [a[metric] / b[metric] for a, b in zip(runs[name], runs[other]) if b.get(metric)]
                if not ratios:
                    continue
                ratios.sort()
                quarter = len(ratios) // 4
                print(f"{name} / {label} [{metric}]: {statistics.median(ratios):.2f}x "
                      f"(q1 {ratios[quarter]:.2f}, q3 {ratios[-1 - quarter]:.2f}, "
                      f"min {ratios[0]:.2f}, max {ratios[-1]:.2f}, n={len(ratios)})")


if __name__ == "__main__":
    main(sys.argv[1])
