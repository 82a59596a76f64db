#!/usr/bin/env python3
"""Turns the start-up samples and the built executables into the benchmark report (bench/run.sh)."""
import argparse
import csv
import os
import pathlib
import platform
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "pe"))
from pe_reader import PeFile  # noqa: E402

METRICS = [("startup_ms", "start-up until the dialog is shown and filled (ms)", 1.05),
           ("peak_working_set_kib", "peak working set (KiB)", 1.05),
           ("peak_private_kib", "peak private memory (KiB)", 1.05)]
SIZE_TARGET = 1.25


def machine(wine):
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 platform.processor())
    memory = next(line.split(":", 1)[1].strip() for line in open("/proc/meminfo") if line.startswith("MemTotal"))
    return f"{os.cpu_count()} cores, {model}, {memory} memory, {platform.system()} {platform.release()}, {wine}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--samples", required=True)
    parser.add_argument("--kalvor", required=True, help="the 32-bit Kalvor.exe")
    parser.add_argument("--baseline", required=True, help="the 32-bit baseline")
    parser.add_argument("--fuzz", default="", help="libFuzzer's closing line")
    parser.add_argument("--command", required=True)
    parser.add_argument("--wine", required=True, help="the version of the Wine that ran the samples")
    args = parser.parse_args()

    samples = {"Kalvor": {}, "Baseline": {}}
    programs = []
    for row in csv.DictReader(open(args.samples, encoding="utf-8", newline="")):
        programs.append(row["program"])
        name = "Kalvor" if row["program"].lower().endswith("kalvor.exe") else "Baseline"
        for metric, _, _ in METRICS:
            samples[name].setdefault(metric, []).append(float(row[metric]))
    for name, measured in samples.items():
        if not measured:
            sys.exit(f"report: {args.samples} has no samples of {name}; its programs are {sorted(set(programs))}")
    runs = len(samples["Kalvor"]["startup_ms"])

    out = ["# Benchmarks", "",
           "Kalvor against the smallest honest baseline: a raw Windows API program (`bench/Baseline.cpp`)",
           "showing the same dialog from the same resources and filling the same four rows.", "",
           f"Command: `{args.command}`", "", f"Machine: {machine(args.wine)}", "",
           f"## Start-up and memory ({runs} runs of each, alternating, under Wine)", "",
           "Measured on the x86_64 builds, since 32-bit programs cannot run on this machine. Start-up runs",
           "from process creation until the dialog is shown, filled and idle (WaitForInputIdle).", "",
           "| metric | Kalvor median (min to max) | baseline median (min to max) | Kalvor / baseline | target |",
           "|---|---|---|---|---|"]
    for metric, label, target in METRICS:
        k, b = samples["Kalvor"][metric], samples["Baseline"][metric]
        ratio = statistics.median(k) / statistics.median(b)
        verdict = "met" if ratio <= target else "missed"
        out.append(f"| {label} | {statistics.median(k):.1f} ({min(k):.1f} to {max(k):.1f}) | "
                   f"{statistics.median(b):.1f} ({min(b):.1f} to {max(b):.1f}) | {ratio:.3f} | "
                   f"<= {target:.2f}: {verdict} |")

    kalvor_size, baseline_size = os.path.getsize(args.kalvor), os.path.getsize(args.baseline)
    size_ratio = kalvor_size / baseline_size
    out += ["", "## The 32-bit executables", "",
            "Both built with the same compiler and linker settings (`kalvor_windows_program`).", "",
            "| | Kalvor.exe | Baseline.exe | Kalvor / baseline | target |", "|---|---|---|---|---|",
            f"| size (bytes) | {kalvor_size} | {baseline_size} | {size_ratio:.3f} | "
            f"<= {SIZE_TARGET:.2f}: {'met' if size_ratio <= SIZE_TARGET else 'missed'} |"]
    imports = [sorted(PeFile(open(path, "rb").read()).imports()) for path in (args.kalvor, args.baseline)]
    out.append(f"| imported DLLs | {', '.join(imports[0])} | {', '.join(imports[1])} | | |")
    if args.fuzz:
        out += ["", "## Fuzzing", "",
                "`tests/fuzz/ConversionFuzz.cpp` (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) "
                "against a 64-bit model of the conversion:", "", f"    {args.fuzz}"]
    out += ["", "## Earlier findings", "",
            "Not measured by the run above; kept, with their dates, for what they explain.", "",
            "- 2026-12-15 (before this report): SHELL32 imported the ordinary way cost 4.2% of peak working set at start-up",
            "  (24292 against 23312 KiB, 30 runs), which is why Kalvor loads it at the first click of the",
            "  publisher line."]
    print("\n".join(out))


if __name__ == "__main__":
    main()
