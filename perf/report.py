#!/usr/bin/env python3
"""Makes perf/run's Markdown table from its raw figures.

    report.py RESULTS BENCH_JSON RUNS

RESULTS holds lines "metric platform program value"; BENCH_JSON is Google Benchmark's JSON
output with repetitions (may be missing). Every cell is "median (min–max)" over the runs.
"""
import json
import os
import statistics
import sys
from collections import defaultdict


def cell(values, digits):
    if not values:
        return "–"
    fmt = "{:.%df}" % digits
    med = fmt.format(statistics.median(values))
    if len(values) == 1:
        return med
    return "%s (%s–%s)" % (med, fmt.format(min(values)), fmt.format(max(values)))


def ratio(program, baseline):
    if not program or not baseline:
        return "–"
    b = statistics.median(baseline)
    p = statistics.median(program)
    if b == 0:
        return "–" if p == 0 else "∞"
    return "%.2f×" % (p / b)


def main():
    results_path, bench_path, runs = sys.argv[1], sys.argv[2], sys.argv[3]
    data = defaultdict(list)
    with open(results_path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4:
                data[(parts[0], parts[1], parts[2])].append(float(parts[3]))

    platforms = [("offscreen", "offscreen"), ("xvfb", "Xvfb"),
                 ("offscreen+gnome", "offscreen, GNOME desktop"), ("xvfb+gnome", "Xvfb, GNOME desktop")]
    rows = [
        ("first_frame_ms", "Start-up to the first painted frame, ms", 1, "≤ 1.1× baseline"),
        ("first_frame_minstr", "Instructions to the first frame, millions (callgrind, one run)", 1, "≤ 1.1× baseline"),
        ("rss_first_frame_mb", "Peak resident memory at the first frame, MB", 1, "≤ 1.1× baseline"),
        ("rss_idle_peak_mb", "Peak resident memory after 10 s idle (VmHWM), MB", 1, "≤ 1.1× baseline"),
        ("idle_cpu_ms", "CPU time, first 10 s idle after the first frame, focused window, ms (all threads, schedstat)", 3, "0"),
        ("idle_switches", "Wake-ups, first 10 s idle (context switches, all threads)", 0, "0"),
        ("idle_cpu_ms_later", "CPU time, the next 10 s idle, ms", 3, "0"),
        ("idle_switches_later", "Wake-ups, the next 10 s idle", 0, "0"),
        ("idle_cpu_ms_unfocused", "… then without the input focus, 10 s: CPU time, ms", 3, "0"),
        ("idle_switches_unfocused", "… then without the input focus, 10 s: wake-ups", 0, "0"),
        ("idle_syscalls", "System calls, first 10 s idle (strace -c -f, one run)", 0, "0"),
        ("threads", "Threads", 0, ""),
    ]
    print("| Measure | Platform | Program | Baseline | Ratio | Goal |")
    print("|---|---|---|---|---|---|")
    for metric, title, digits, goal in rows:
        for key, shown in platforms:
            p = data.get((metric, key, "program"), [])
            b = data.get((metric, key, "baseline"), [])
            if not p and not b:
                continue
            r = ratio(p, b) if "baseline" in goal or metric.startswith("first") else ""
            print("| %s | %s | %s | %s | %s | %s |" % (title, shown, cell(p, digits), cell(b, digits), r, goal))
    for key, shown in platforms:
        med = data.get(("enter_median_us", key, "program"), [])
        if not med:
            continue
        p99 = data.get(("enter_p99_us", key, "program"), [])
        mx = data.get(("enter_max_us", key, "program"), [])
        print("| Enter to the five captions repainted, µs (median of each run's 1000 rounds) | %s | %s | | | < 1000 |"
              % (shown, cell(med, 0)))
        print("| … 99th percentile / slowest round, µs | %s | %s / %s | | | < 1000 |"
              % (shown, cell(p99, 0), cell(mx, 0)))

    if os.path.exists(bench_path) and os.path.getsize(bench_path) > 0:
        with open(bench_path) as f:
            bench = json.load(f)
        times = defaultdict(list)
        units = {}
        for b in bench.get("benchmarks", []):
            if b.get("run_type") != "iteration":
                continue
            # Per item (one entry or one value) where the benchmark counts items, else per call.
            if b.get("items_per_second"):
                times[b["run_name"]].append(1e9 / float(b["items_per_second"]))
                units[b["run_name"]] = "ns/item"
            else:
                times[b["run_name"]].append(float(b["cpu_time"]))
                units[b["run_name"]] = b.get("time_unit", "ns")

        def partner(name):
            for ours, theirs in (("CalculateCurrent", "CalculateCurrentWithCLibrary"),
                                 ("TextToFloat", "strtold"), ("FloatToText", "snprintf")):
                if ours in name and theirs not in name:
                    candidate = name.replace(ours, theirs)
                    if candidate in times:
                        return candidate
            return None

        print()
        print("| Micro-benchmark (bench/vuz_bench_calc, %s repetitions) | Ours | C library | C library ÷ ours |" % runs)
        print("|---|---|---|---|")
        for name in sorted(times):
            other = partner(name)
            if other is None:
                if "strtold" in name or "snprintf" in name or "WithCLibrary" in name:
                    continue
                print("| %s | %s %s | | |" % (name, cell(times[name], 1), units[name]))
                continue
            pairs = [t / o for o, t in zip(times[name], times[other]) if o > 0]
            print("| %s vs %s | %s %s | %s %s | %s |" % (
                name, other, cell(times[name], 1), units[name], cell(times[other], 1), units[other],
                cell(pairs, 2)))


if __name__ == "__main__":
    main()
