"""Turns the figures bench/run.sh collected into the tables it prints (Markdown)."""

import statistics
import sys


def fields(words):
    return dict(w.split("=", 1) for w in words if "=" in w)


def verdict(ok):
    return "met" if ok else "**missed**"


def main(path):
    rows = {}
    starts = {"program": [], "smallest": []}
    for line in open(path, encoding="utf-8"):
        words = line.split()
        if not words:
            continue
        key = words[0]
        if key.startswith("start_"):
            f = fields(words[1:])
            if "drawn_ms" in f:
                starts[key[len("start_"):]].append(f)
        elif key == "stopped":
            rows[key] = words[1:] == ["1"]
        else:
            rows[key] = fields(words[1:])

    settings = rows.get("settings", {})
    machine = rows.get("machine", {})
    n = int(settings.get("n", 60))
    print(
        f"N = {n} ticks, idle windows of {settings.get('idle')} s, {settings.get('runs')} "
        f"interleaved start-up runs of each; Qt {machine.get('qt')} on Xvfb without a window "
        f"manager, {machine.get('cores')} cores, load average {machine.get('load')} at the start; "
        f"commit {machine.get('commit')}."
    )
    print()

    # The ticker.
    ticks = [rows.get("tick_idle"), rows.get("tick_load")]
    print("Ticker of the countdown window (its TTimer at the real 1000 ms, forms shown):")
    print()
    print("| | idle machine | both cores busy | goal | |")
    print("|---|---:|---:|---|---|")
    if None in ticks:
        print("| (a ticker run failed) | | | | |")
    else:
        def row(label, fmt, key, goal="", ok=None):
            cells = [fmt.format(float(t[key])) for t in ticks]
            mark = "" if ok is None else verdict(ok)
            print(f"| {label} | {cells[0]} | {cells[1]} | {goal} | {mark} |")

        drift_ok = all(abs(float(t["drift_ms"])) <= 2 for t in ticks)
        trend_ok = all(abs(float(t["slope_us_per_tick"])) * n / 1000 <= 1 for t in ticks)
        count_ok = all(
            int(t["lost"]) == 0 and int(t["doubled"]) == 0 and int(t["outside"]) == 0
            for t in ticks
        )
        row("mean period (ms)", "{:.3f}", "mean_period_ms")
        row("first tick late by (ms)", "{:.2f}", "first_late_ms")
        row("worst lateness of a tick (ms)", "{:.2f}", "worst_late_ms", "≤ 50 under load",
            float(ticks[1]["worst_late_ms"]) <= 50)
        row(f"drift after {n // 2} ticks (ms)", "{:.2f}", "drift_half_ms")
        row(f"drift after {n} ticks (ms)", "{:.2f}", "drift_ms", "≤ 2", drift_ok)
        row("drift trend (µs per tick, fitted)", "{:+.2f}", "slope_us_per_tick",
            f"< 1 ms over {n} ticks", trend_ok)
        cells = [f"{t['lost']} / {t['doubled']}" for t in ticks]
        print(f"| ticks lost / doubled | {cells[0]} | {cells[1]} | none | {verdict(count_ok)} |")
    print()

    # Side by side with the smallest Qt program.
    print("The program beside the smallest Qt Widgets program (one label, same font):")
    print()
    print("| | defence-timer | smallest Qt | ratio | goal | |")
    print("|---|---:|---:|---:|---|---|")

    def side(label, a, b, fmt, goal="", ok=None, ratio=True):
        r = f"{a / b:.2f}" if ratio and b else ""
        mark = "" if ok is None else verdict(ok)
        print(f"| {label} | {fmt.format(a)} | {fmt.format(b)} | {r} | {goal} | {mark} |")

    if starts["program"] and starts["smallest"]:
        def med(who, key):
            return statistics.median(float(f[key]) for f in starts[who])

        runs = min(len(starts["program"]), len(starts["smallest"]))
        drawn = med("program", "drawn_ms"), med("smallest", "drawn_ms")
        side(f"start-up, exec to window mapped and drawn (ms, median of {runs})", *drawn,
             "{:.1f}", "ratio ≤ 1.10", drawn[0] / drawn[1] <= 1.10)
        mapped = med("program", "mapped_ms"), med("smallest", "mapped_ms")
        side("… of which until mapped (ms, median)", *mapped, "{:.1f}")
        cpu = med("program", "cpu_ms"), med("smallest", "cpu_ms")
        side("… CPU time used by then (ms, median)", *cpu, "{:.1f}")
        ins = rows.get("instructions", {})
        if ins.get("program") and ins.get("smallest"):
            count = int(ins["program"]) / 1e6, int(ins["smallest"]) / 1e6
            side("… instructions until the first frame (millions, callgrind)", *count, "{:.1f}",
                 "ratio ≤ 1.05", count[0] / count[1] <= 1.05)
        hwm = med("program", "hwm_kb") / 1024, med("smallest", "hwm_kb") / 1024
        side("peak resident set 1 s after drawn (MiB, median)", *hwm, "{:.1f}",
             "ratio ≤ 1.10", hwm[0] / hwm[1] <= 1.10)
    else:
        print("| (the start-up runs failed) | | | | | |")

    def cost(key):
        r = rows.get(key)
        if not r:
            return None
        seconds = float(r["seconds"])
        out = {}
        for who in ("program", "smallest", "counting"):
            c0, s0, c1, s1 = (int(x) for x in r[who].split(","))
            out[who] = ((c1 - c0) / 1e6 * 60 / seconds, (s1 - s0) * 60 / seconds)
        return out

    counting = cost("idle_counting")
    if counting:
        (pc, pw), (cc, cw) = counting["program"], counting["counting"]
        print("| *while counting, beside the smallest counting once a second:* | | | | | |")
        side("CPU (ms per minute)", pc, cc, "{:.1f}")
        side("CPU per tick (ms)", pc / 60, cc / 60, "{:.2f}", "≤ 1", pc / 60 <= 1)
        side("wake-ups (per minute)", pw, cw, "{:.0f}")
    first = cost("idle_stopped_first")
    stopped = cost("idle_stopped")
    if stopped and rows.get("stopped"):
        print("| *after 00 : 00, beside the smallest sitting idle:* | | | | | |")
        if first:
            (pc, pw), (sc, sw) = first["program"], first["smallest"]
            side("CPU, first window (ms per minute)", pc, sc, "{:.1f}")
            side("wake-ups, first window (per minute)", pw, sw, "{:.0f}")
        (pc, pw), (sc, sw) = stopped["program"], stopped["smallest"]
        side("CPU, next window (ms per minute)", pc, sc, "{:.1f}")
        side("wake-ups, next window (per minute)", pw, sw, "{:.0f}", "≤ smallest", pw <= sw)
    elif stopped:
        print("| after 00 : 00 | (the timer could not be brought to 00 : 00) | | | | |")

if __name__ == "__main__":
    main(sys.argv[1])
