#!/usr/bin/env python3
"""Prints the README's performance table from the results bench/run.sh leaves in a folder.

Usage: bench/table.py RESULTS_FOLDER

The folder holds the JSON output of the benchmark programs (*.json) and commands.txt, one line
per timed command: NAME MODE SECONDS PEAK_MIB (buttons one-command and buttons
separate-commands: 1000 small buttons rendered by one command and by 1000). Every figure comes from that one run; each row
says its goal and whether the run meets it.
"""

import json
import pathlib
import sys


def load_cases(folder):
    cases = {}
    for path in sorted(folder.glob("*.json")):
        for entry in json.loads(path.read_text()).get("benchmarks", []):
            # "ShapeInner/min_time:3.000/manual_time" is the case ShapeInner.
            name = entry.get("run_name", entry["name"]).split("/")[0]
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") != "median":
                    continue
            elif name in cases:
                # Without aggregates the repetitions come one by one; the first is kept.
                continue
            cases[name] = entry
    return cases


def load_commands(folder):
    commands = {}
    path = folder / "commands.txt"
    if path.exists():
        for line in path.read_text().splitlines():
            parts = line.split()
            if len(parts) == 4:
                commands[(parts[0], parts[1])] = (float(parts[2]), float(parts[3]))
    return commands


def time_text(microseconds):
    if microseconds >= 1000:
        return f"{microseconds / 1000:.1f} ms"
    return f"{microseconds:.0f} µs"


def mark(holds):
    if holds is None:
        return "—"
    return "✓" if holds else "✗"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    cases = load_cases(folder)
    commands = load_commands(folder)

    rows = []

    def ratio_row(label, name, goal):
        case = cases.get(name)
        if case is None:
            rows.append((label, "not run", "", f"{goal} × memcpy", mark(None)))
            return
        ratio = case["x_memcpy"]
        rows.append((label, time_text(case["us"]), f"{ratio:.2f}", f"{goal} ×",
                     mark(ratio <= goal)))

    def time_row(label, name, goal_us, goal_text):
        case = cases.get(name)
        if case is None:
            rows.append((label, "not run", "", goal_text, mark(None)))
            return
        rows.append((label, time_text(case["us"]), f"{case['x_memcpy']:.2f}", goal_text,
                     mark(case["us"] <= goal_us if goal_us is not None else None)))

    ratio_row("(a) inner area 4000², depth 8, radius 0", "ShapeInner", 1.0)
    ratio_row("(b) the same at opacity 50", "ShapeInnerHalfOpacity", 2.5)
    ratio_row("(c) disc 4000², radius 2000, depth 24", "ShapeDisc", 5)
    ratio_row("(d) frame, bevel", "ShapeFrameBevel", 0.9)
    ratio_row("(e) 256² texture", "ShapeInnerTexture", 1.8)
    time_row("(f) typical 300 × 120 button, radius 12, depth 6", "ShapeTypicalButton", 25,
             "25 µs")
    ratio_row("`ColorizeTex` 2048²", "ColorizeTexture", 8)
    ratio_row("BMP write (to memory), 4000²", "EncodeBmp", 3)
    ratio_row("BMP read, 4000²", "DecodeBmp", 3)
    time_row("window: release of a 4000² shape while the undo history fills",
             "ReleaseLargeShapeWhileHistoryFills", 30000, "30 ms")
    time_row("window: undo of a 4000² shape", "UndoLargeShape", 10000, "10 ms")
    time_row("window: live preview frame, 1000 × 1000 button", "PreviewFrame1000", 16667,
             "16.7 ms (60 Hz)")

    def plain_row(label, name):
        time_row(label, name, None, "—")

    plain_row("JPEG decoding, 4000 × 3000", "DecodeJpeg")
    plain_row("`PushUndo` + `PopUndo` of a 4000² area (two copies)", "UndoPushPop")
    plain_row("undo + redo of a 4000² area (two swaps)", "UndoRedo")
    plain_row("window: release of a 300 × 120 button (render, convert, repaint)",
              "ReleaseRendersAndRepaints")
    plain_row("window: refresh of the changed rectangle alone", "RefreshChangedRectangle")
    plain_row("window: refresh of the whole document", "RefreshWholeDocument")

    for mode, goal, label in (("default", 0.25, "by default"),
                              ("hugepages", 0.5, "both with huge pages")):
        ours = commands.get(("ours", mode))
        theirs = commands.get(("convert", mode))
        name = f"whole `quorix-render` 4000² to BMP vs `convert ... -raise 6`, {label}"
        if ours is None:
            rows.append((name, "not run", "", f"{goal}", mark(None)))
        elif theirs is None:
            rows.append((name, f"{ours[0]:.3f} s, peak {ours[1]:.0f} MiB (ImageMagick not "
                         "installed)", "", f"{goal}", mark(None)))
        else:
            ratio = ours[0] / theirs[0]
            rows.append((name, f"{ours[0]:.3f} s, peak {ours[1]:.0f} MiB vs {theirs[0]:.3f} s, "
                         f"peak {theirs[1]:.0f} MiB", f"{ratio:.2f} × convert",
                         f"{goal}", mark(ratio <= goal)))

    # 1000 small buttons as one command of 1000 recipes and as 1000 commands (timed over a
    # sample of them and scaled).
    together = commands.get(("buttons", "one-command"))
    apart = commands.get(("buttons", "separate-commands"))
    name = "1000 small buttons: one `quorix-render` of 1000 recipes vs 1000 commands"
    if together is None or apart is None:
        rows.append((name, "not run", "", "under 1 s", mark(None)))
    else:
        rows.append((name, f"{together[0]:.2f} s vs {apart[0]:.1f} s",
                     f"{apart[0] / together[0]:.1f} × faster", "under 1 s",
                     mark(together[0] < 1.0)))

    print("| Case | Time (median) | × memcpy | Goal | Holds |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
