#!/usr/bin/env python3
"""Prints the README's performance table from the results bench/run.sh leaves in a folder.

Usage: bench/table.py RESULTS_FOLDER

The folder holds the JSON output of the benchmark programs (*.json); peers.txt, one line per
timed whole command: CASE MODE ROUND WHO WALL_SECONDS CPU_SECONDS PEAK_MIB, where WHO is ours-bmp,
ours-png, ours-webp or theirs (the peer of the case); and machine.txt, one "KEY VALUE" line each for the
date, the CPU model, the core count, the load average at the start, the number of rounds and the
peers' versions; and commands.txt, one line per timed batch: NAME MODE SECONDS PEAK_MIB (buttons
one-command and buttons separate-commands: 1000 small buttons rendered by one command and by
1000). Every figure comes from that one run; each row says its goal and whether the
run meets it. A whole command's row compares our median round with the peer's median round (wall
and processor time, peak memory) and gives the median of the per-round wall-time ratios
(ours / theirs): a ratio taken within one round holds on a machine whose speed changes under
other work, where absolute times do not.
"""

import json
import pathlib
import statistics
import sys

# The document of the 4000 x 4000 shape plus its one undo copy, in MiB; the whole command's
# peak resident memory should stay within 1.2 times that.
DOCUMENT_MIB = (4032 * 4032 * 3 + 4000 * 4000 * 3) / 1048576


def load_cases(folder):
    cases = {}
    for path in sorted(folder.glob("*.json")):
        for entry in json.loads(path.read_text()).get("benchmarks", []):
            # "ShapeInner/min_time:3.000/manual_time" is the case ShapeInner; an argument stays
            # with its case: "ShadowBlur/8/manual_time" is ShadowBlur/8.
            parts = entry.get("run_name", entry["name"]).split("/")
            name = parts[0]
            if len(parts) > 1 and parts[1].isdigit():
                name += "/" + parts[1]
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") != "median":
                    continue
            elif name in cases:
                # Without aggregates the repetitions come one by one; the first is kept.
                continue
            cases[name] = entry
    return cases


def load_runs(folder):
    """{(case, mode): {round: {who: (wall, cpu, peak)}}} from peers.txt."""
    runs = {}
    path = folder / "peers.txt"
    if path.exists():
        for line in path.read_text().splitlines():
            parts = line.split()
            if len(parts) == 7:
                case, mode, round_number, who = parts[:4]
                wall, cpu, peak = (float(value) for value in parts[4:])
                runs.setdefault((case, mode), {}).setdefault(round_number, {})[who] = (
                    wall, cpu, peak)
    return runs


def load_commands(folder):
    """{(name, mode): (seconds, peak)} from commands.txt."""
    commands = {}
    path = folder / "commands.txt"
    if path.exists():
        for line in path.read_text().splitlines():
            parts = line.split()
            if len(parts) == 4:
                commands[(parts[0], parts[1])] = (float(parts[2]), float(parts[3]))
    return commands


def load_machine(folder):
    machine = {}
    path = folder / "machine.txt"
    if path.exists():
        for line in path.read_text().splitlines():
            key, _, value = line.partition(" ")
            machine[key] = value.strip()
    return machine


def machine_text(machine):
    """The sentence above the table: when, on what, and under which load."""
    if not machine:
        return None
    text = (f"Run of {machine.get('date', '?')} on {machine.get('cpu', '?')} "
            f"({machine.get('cores', '?')} cores; load average {machine.get('load', '?')} at "
            "the start)")
    peers = []
    if "imagemagick" in machine:
        peers.append(f"ImageMagick {machine['imagemagick']}")
    if "rsvg" in machine:
        peers.append(f"rsvg-convert {machine['rsvg']}")
    text += "; peers: " + (", ".join(peers) if peers else "none installed")
    if "rounds" in machine:
        rounds = machine["rounds"]
        text += f"; whole commands: medians of {rounds} round{'' if rounds == '1' else 's'}"
    return text + "."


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
    runs = load_runs(folder)
    commands = load_commands(folder)
    machine = load_machine(folder)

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
    ratio_row("(c) the same drawn first, corners lit afresh", "ShapeDiscFirst", 5)
    ratio_row("(d) frame, bevel", "ShapeFrameBevel", 0.9)
    ratio_row("(e) 256² texture", "ShapeInnerTexture", 1.8)
    time_row("(f) typical 300 × 120 button, radius 12, depth 6", "ShapeTypicalButton", 25,
             "25 µs")
    time_row("(f) the same drawn first, corners lit afresh", "ShapeTypicalButtonFirst", 25,
             "25 µs")
    def relative_row(label, name, base_name, goal):
        # Time as a multiple of another case's time in the same run.
        case = cases.get(name)
        base = cases.get(base_name)
        if case is None or base is None:
            rows.append((label, "not run", "", f"{goal} × plain button", mark(None)))
            return
        ratio = case["us"] / base["us"]
        rows.append((label, f"{time_text(case['us'])}, {ratio:.2f} × plain button",
                     f"{case['x_memcpy']:.2f}", f"{goal} × plain button", mark(ratio <= goal)))

    relative_row("(f) with a drop shadow (3, 4), blur 8", "ShapeTypicalButtonWithShadow",
                 "ShapeTypicalButton", 2)
    relative_row("(f) with that shadow and a 2-pixel centred outline",
                 "ShapeTypicalButtonWithShadowAndOutline", "ShapeTypicalButton", 2)
    ratio_row("shadow blur 8 over its plane (316 × 136)", "ShadowBlur/8", 4)
    ratio_row("shadow blur 60 over its plane (420 × 240)", "ShadowBlur/60", 4)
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
    plain_row("outline distance of a 300 × 120 label's mask", "OutlineDistanceLabel")
    plain_row("a 300 × 120 label's mask lit (distances and shading, depth 3)", "OutlineLitLabel")
    plain_row("outline distance of a 4000² mask of discs and rings", "OutlineDistanceLarge")
    plain_row("`PushUndo` + `PopUndo` of a 4000² area (two copies)", "UndoPushPop")
    plain_row("undo + redo of a 4000² area (two swaps)", "UndoRedo")
    plain_row("window: release of a 300 × 120 button (render, convert, repaint)",
              "ReleaseRendersAndRepaints")
    plain_row("window: refresh of the changed rectangle alone", "RefreshChangedRectangle")
    plain_row("window: refresh of the whole document", "RefreshWholeDocument")

    # The median wall time, the median processor time (user plus system, over all threads: a
    # program that waits shows less, one that runs on several cores more) and the highest peak.
    def seconds_text(rounds, who):
        runs_of_who = [entries[who] for entries in rounds.values() if who in entries]
        wall = statistics.median(run[0] for run in runs_of_who)
        cpu = statistics.median(run[1] for run in runs_of_who)
        peak = max(run[2] for run in runs_of_who)
        return f"{wall:.3f} s (CPU {cpu:.2f} s), peak {peak:.0f} MiB"

    def alone_row(label, mode):
        rounds = runs.get(("alone", mode))
        goal = f"peak ≤ 1.2 × {DOCUMENT_MIB:.0f} MiB"
        if not rounds:
            rows.append((label, "not run", "", goal, mark(None)))
            return
        peak = max(entries["ours-bmp"][2] for entries in rounds.values())
        rows.append((label, seconds_text(rounds, "ours-bmp"), "", goal,
                     mark(peak <= 1.2 * DOCUMENT_MIB)))

    # A peer that was not installed has no rounds, and its rows are left out.
    def peer_row(label, case, mode, ours, goal):
        rounds = runs.get((case, mode))
        if not rounds:
            return
        paired = [entries for entries in rounds.values() if ours in entries and "theirs" in entries]
        ratio = statistics.median(entries[ours][0] / entries["theirs"][0] for entries in paired)
        rows.append((label, f"{seconds_text(rounds, ours)} vs {seconds_text(rounds, 'theirs')}",
                     f"{ratio:.3f} × theirs", f"{goal}", mark(ratio <= goal)))

    alone_row("whole `quorix-render` 4000² to BMP, by default", "default")
    alone_row("whole `quorix-render` 4000² to BMP, with huge pages", "hugepages")
    peer_row("whole `quorix-render` 4000² to BMP vs ImageMagick `-raise 6` to BMP, by default",
             "raise", "default", "ours-bmp", 0.25)
    peer_row("whole `quorix-render` 4000² to BMP vs ImageMagick `-raise 6` to BMP, both with "
             "huge pages", "raise", "hugepages", "ours-bmp", 0.5)
    peer_row("whole `quorix-render` 4000² to PNG vs ImageMagick rounded mask lit by `-shade`, "
             "to PNG", "shade", "default", "ours-png", 0.25)
    peer_row("whole `quorix-render` 4000² to BMP vs the same `-shade` command, to PNG",
             "shade", "default", "ours-bmp", 0.25)
    peer_row("whole `quorix-render` 4000² to PNG vs `rsvg-convert` with an SVG bevel filter, "
             "to PNG", "rsvg", "default", "ours-png", 0.25)
    peer_row("whole `quorix-render` 4000² to BMP vs the same `rsvg-convert` command, to PNG",
             "rsvg", "default", "ours-bmp", 0.25)

    # The same glossy button written by the whole command in each format: the median of the
    # per-round ratios to the BMP command.
    glossy = runs.get(("glossy", "default"))
    for fmt, goal in (("PNG", 2), ("WebP", 4)):
        label = f"whole `quorix-render` 4000² glossy button to {fmt} vs to BMP"
        who = f"ours-{fmt.lower()}"
        if not glossy:
            rows.append((label, "not run", "", f"{goal} × BMP", mark(None)))
            continue
        paired = [entries for entries in glossy.values() if who in entries and "ours-bmp" in entries]
        ratio = statistics.median(entries[who][0] / entries["ours-bmp"][0] for entries in paired)
        rows.append((label, f"{seconds_text(glossy, who)} vs {seconds_text(glossy, 'ours-bmp')}",
                     f"{ratio:.2f} × BMP", f"{goal} × BMP", mark(ratio <= goal)))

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

    sentence = machine_text(machine)
    if sentence:
        print(sentence)
        print()
    print("| Case | Time (median) | × memcpy | Goal | Holds |")
    print("|---|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
