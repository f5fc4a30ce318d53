#!/usr/bin/env python3
"""The performance table: runs the benchmarks of one build and prints each row.

    python3 bench/ratios.py BUILD_DIR [--repetitions N] [--keep DIR]
    python3 bench/ratios.py --reread DIR   (the table again from the outputs a --keep DIR holds)
    python3 bench/ratios.py OUT.json   (every ratio to a peer in an earlier Google Benchmark output)

Each row is our figure divided by the peer's where the benchmarks hold a peer
(libcurl, RapidJSON), the absolute figure otherwise. Benchmarks run with
interleaved repetitions; each repetition of ours is divided by the same
repetition of the peer's (they sat close in time), and the median of those
ratios is printed with the smallest and largest. The loaded sitting is made by
the benchmarks themselves (bench_http and bench_launch --loaded: a busy
process on every core but one). Rows whose benchmark program or benchmark is
missing from the build are skipped with a note. Below 1, our side is faster or
smaller.

Benchmarks read by name: bench_http (EngineSequential, CurlSequential),
bench_json (parse_read/hotels100MB/*, parse/hotels/*, parseHXJSONDecoderCold),
bench_json_memory (memory_read/hotels100MB/*), bench_launch (*StartToHome*),
bench_booking (*KeptAliveRequest*, *FreshConnectionRequest*,
*KeptAliveClients*), bench_sql (BM_InsertWrapper, BM_InsertRaw).
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from collections import defaultdict


# ---- running ----

def find_program(build, name):
    for root, _, files in os.walk(os.path.join(build, "bench")):
        if name in files:
            path = os.path.join(root, name)
            if os.access(path, os.X_OK):
                return path
    return None


def run(program, arguments, out_dir, label, repetitions):
    """Runs one benchmark program; its runs by name, or None when it failed."""
    out = os.path.join(out_dir, label + ".json")
    command = [program] + arguments + [
        f"--benchmark_repetitions={repetitions}",
        "--benchmark_enable_random_interleaving=true",
        f"--benchmark_out={out}", "--benchmark_out_format=json"]
    print(f"# running {label}: {' '.join(command)}", file=sys.stderr, flush=True)
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0 or not os.path.exists(out):
        print(f"# {label} failed ({result.returncode}): {result.stderr.strip()[-300:]}", file=sys.stderr)
        return None
    return load(out)


def load(path):
    with open(path) as f:
        report = json.load(f)
    runs = defaultdict(list)  # name -> figures per repetition, in order
    for entry in report.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" or entry.get("error_occurred"):
            continue
        name = re.sub(r"/(process_time|real_time|iterations:\d+)", "", entry["run_name"])
        runs[name].append(entry)
    return runs


# ---- figures ----

def find(runs, pattern):
    """The first benchmark whose name matches `pattern` (a regular expression)."""
    if not runs:
        return None
    for name in runs:
        if re.search(pattern, name):
            return name
    return None


def spread(values):
    values = sorted(values)

    def shown(value):  # two decimals, or three figures for what is smaller than 1
        return f"{value:.3g}" if abs(value) < 1 else f"{value:.2f}"

    return f"{shown(statistics.median(values))} (min {shown(values[0])}, max {shown(values[-1])}, n={len(values)})"


def figure(run, metric):
    value = run.get(metric)
    if value is None:
        return None
    if metric in ("real_time", "cpu_time"):  # to milliseconds
        value = value * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    return value


def ratio(runs, ours, theirs, metric="real_time"):
    """Median ratio ours / theirs over repetitions, as text; None when missing."""
    a, b = find(runs, ours), find(runs, theirs)
    if not a or not b:
        return None
    values = [figure(x, metric) / figure(y, metric)
              for x, y in zip(runs[a], runs[b]) if figure(x, metric) and figure(y, metric)]
    return spread(values) if values else None


def absolute(runs, pattern, metric="real_time"):
    name = find(runs, pattern)
    if not name:
        return None
    values = [figure(run, metric) for run in runs[name] if figure(run, metric) is not None]
    return spread(values) if values else None


# ---- every ratio of one earlier output (any benchmark with a peer) ----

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


def every_peer_ratio(path):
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



ROWS = []


def row(work, text):
    ROWS.append((work, text if text else "skipped (benchmark missing or failed)"))


def joined(*parts):
    kept = [f"{label} {value}" for label, value in parts if value]
    return "; ".join(kept) if kept else None


# ---- the table ----

def http_rows(quiet, loaded):
    for body, label in (("2048", "HTTP, 1,000 sequential async 2 KB GETs / libcurl"),
                        ("1048576", "HTTP, 100 x 1 MB async / libcurl")):
        ours, theirs = rf"^EngineSequential/body:{body}$", rf"^CurlSequential/body:{body}$"
        row(label, joined(
            ("quiet time", ratio(quiet, ours, theirs)),
            ("loaded time", ratio(loaded, ours, theirs)),
            ("quiet CPU", ratio(quiet, ours, theirs, "cpu_time")),
            ("loaded CPU", ratio(loaded, ours, theirs, "cpu_time")),
            ("quiet ms", absolute(quiet, ours)),
            ("loaded ms", absolute(loaded, ours))))


def json_rows(speed, memory):
    for way in ("views", "calls"):
        ours = rf"^parse_read/hotels100MB/lirvo_{way}$"
        theirs = r"^parse_read/hotels100MB/rapidjson_utf8$"
        row(f"JSON, 100 MB hotels parse + read ({way}) / RapidJSON", joined(
            ("time", ratio(speed, ours, theirs)),
            ("read alone", ratio(speed, ours, theirs, "read_ms")),
            ("held after the read", ratio(memory, rf"^memory_read/hotels100MB/lirvo_{way}$",
                                          r"^memory_read/hotels100MB/rapidjson_utf8$", "held_MiB")),
            ("ms", absolute(speed, ours)),
            ("MiB held", absolute(memory, rf"^memory_read/hotels100MB/lirvo_{way}$", "held_MiB"))))
    row("connect-layer JSON decoder, 1 MB hotels / validating RapidJSON", joined(
        ("time", ratio(speed, r"^parseHXJSONDecoderCold$", r"^parse/hotels/rapidjson_utf8$")),
        ("warm decoder", ratio(speed, r"^parseHXJSONDecoderWarm$", r"^parse/hotels/rapidjson_utf8$"))))


def counters_of(runs, pattern):
    """Every counter of a benchmark, as medians over its repetitions."""
    name = find(runs, pattern)
    if not name:
        return None
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
            "family_index", "per_family_instance_index", "iterations", "time_unit"}
    keys = [k for k, v in runs[name][0].items() if k not in skip and isinstance(v, (int, float))]
    parts = []
    for key in keys:
        values = [figure(run, key) for run in runs[name] if figure(run, key) is not None]
        if values:
            unit = " ms" if key in ("real_time", "cpu_time") else ""  # figure() gives milliseconds
            parts.append(f"{key}{unit} {spread(values)}")
    return ", ".join(parts)


def launch_rows(quiet, loaded):
    row("launcher, process start to the home screen", joined(
        ("quiet", counters_of(quiet, "StartToHome")),
        ("loaded", counters_of(loaded, "StartToHome"))))


def booking_rows(runs):
    row("booking stand-in, kept-alive connection, one client", joined(
        ("kept alive", counters_of(runs, "KeptAliveRequest")),
        ("fresh connection", counters_of(runs, "FreshConnectionRequest")),
        ("kept / fresh", ratio(runs, "KeptAliveRequest", "FreshConnectionRequest"))))
    row("booking stand-in, 100 clients kept alive", counters_of(runs, "KeptAliveClients"))


def sql_rows(runs):
    # The wrapper copies bound text, as the plain insert's copied:1 does.
    row("SQL inserts, wrapper / plain sqlite3 (CPU)", joined(
        ("default (statement cache off)",
         ratio(runs, r"^BM_InsertWrapper/cached:0$", r"^BM_InsertRaw/copied:1$", "cpu_time")),
        ("statement cache on, as the app's databases",
         ratio(runs, r"^BM_InsertWrapper/cached:1$", r"^BM_InsertRaw/copied:1$", "cpu_time"))))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", help="the build directory holding bench/")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--keep", help="directory for the benchmarks' JSON outputs (default: a temporary one)")
    parser.add_argument("--from", dest="earlier", help="every ratio to a peer in an earlier output")
    parser.add_argument("--skip-loaded", action="store_true", help="no loaded sitting")
    parser.add_argument("--reread", help="a --keep directory: the table from its outputs, nothing run")
    args = parser.parse_args()
    if args.build and os.path.isfile(args.build):
        args.earlier = args.build
    if args.earlier:
        every_peer_ratio(args.earlier)
        return
    if not args.build and not args.reread:
        parser.error("give a build directory")
    out_dir = args.reread or args.keep or tempfile.mkdtemp(prefix="ratios-")
    os.makedirs(out_dir, exist_ok=True)
    reps = args.repetitions

    def program_runs(name, arguments, label, loaded=False):
        if args.reread:
            kept = os.path.join(args.reread, label + ".json")
            return load(kept) if os.path.exists(kept) else None
        program = find_program(args.build, name)
        if not program:
            print(f"# {name} is not in {args.build}: its rows are skipped", file=sys.stderr)
            return None
        if loaded and args.skip_loaded:
            return None
        return run(program, arguments + (["--loaded"] if loaded else []), out_dir, label, reps)

    sequential = ["--benchmark_filter=^(Engine|Curl)Sequential/"]
    http_quiet = program_runs("bench_http", sequential, "http_quiet")
    http_loaded = program_runs("bench_http", sequential, "http_loaded", loaded=True)
    json_speed = program_runs(
        "bench_json",
        ["--benchmark_filter=^(parse_read/hotels100MB/|parse/hotels/rapidjson_utf8$|parseHXJSONDecoder)",
         "--benchmark_min_time=1"], "json")
    json_memory = program_runs("bench_json_memory", ["--benchmark_filter=^memory_read/"], "json_memory")
    launch_quiet = program_runs("bench_launch", ["--benchmark_filter=StartToHome"], "launch_quiet")
    launch_loaded = program_runs("bench_launch", ["--benchmark_filter=StartToHome"], "launch_loaded",
                                 loaded=True)
    booking = program_runs("bench_booking", [], "booking")
    sql = program_runs("bench_sql", ["--benchmark_filter=^BM_Insert"], "sql")

    http_rows(http_quiet, http_loaded)
    json_rows(json_speed, json_memory)
    launch_rows(launch_quiet, launch_loaded)
    booking_rows(booking)
    sql_rows(sql)
    print_rows()
    print(f"# outputs kept in {out_dir}", file=sys.stderr)


def print_rows():
    for work, text in ROWS:
        print(f"| {work} | {text} |")


if __name__ == "__main__":
    main()
