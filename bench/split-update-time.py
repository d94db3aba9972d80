#!/usr/bin/env python3
"""Splits one successful update's time, from the artifacts of the end-to-end success scenario,
or prints the table of several such splits.

    split-update-time.py <scenario artifacts folder>    one line of JSON
    split-update-time.py --table <file of such lines>
    split-update-time.py --looks <events log> <request end ms>
                                                        which lookup found the drive, one line

Times are the wall clock of one machine in milliseconds: the driver's START click and the
notice's appearance, the command stand-ins' own start and end, the simulated instrument's events.
"""
import json
import sys

PAUSE_AFTER_COMMAND, PAUSE_BETWEEN_LOOKS = 500, 1000


def first_event(events, text):
    return next(time for time, line in events if text in line)


def events_of(path):
    return [(int(line.split()[0]), line) for line in open(path)]


def looks(request_end, events):
    """Which lookup found the drive and which look saw it gone. The lookups follow the pause
    after the boot request, a second apart; the looks for the drive's going start right after
    the write, also a second apart."""
    image_arrived = first_event(events, "image bytes arrived")
    drive_removed = first_event(events, "drive removed")
    lookup = (image_arrived - request_end - PAUSE_AFTER_COMMAND) // PAUSE_BETWEEN_LOOKS + 1
    look = (drive_removed - image_arrived) // PAUSE_BETWEEN_LOOKS + 2
    return lookup, look, image_arrived - request_end


def split(folder):
    start, shown, _ = open(f"{folder}/timing.log").readline().split(maxsplit=2)
    start, shown = int(start), int(shown)
    calls = {}
    for line in open(f"{folder}/calls.log"):
        begin, end, command = line.split()[:3]
        calls[command] = (int(begin), int(end))
    events = events_of(f"{folder}/instrument-events.log")

    port_gone = first_event(events, "port gone")
    drive_shown = first_event(events, "drive shown")
    image_arrived = first_event(events, "image bytes arrived")
    drive_removed = first_event(events, "drive removed")
    lookup, look, _ = looks(calls["mode"][1], events)
    pauses = 2 * PAUSE_AFTER_COMMAND + (lookup - 1 + look - 1) * PAUSE_BETWEEN_LOOKS

    total = shown - start
    return {
        "total": total,
        "fixed pauses": pauses,
        "instrument: port gone to drive shown": drive_shown - port_gone,
        "instrument: image taken to drive removed": drive_removed - image_arrived,
        "rest": total - pauses,
        "rest: START to pnputil running": calls["pnputil"][0] - start,
        "rest: pnputil's end to mode running, less one pause": calls["mode"][0] - calls["pnputil"][1] - PAUSE_AFTER_COMMAND,
        "lookup that found the drive": lookup,
        "look that saw it gone": look,
    }


def table(path):
    rows = [json.loads(line) for line in open(path)]
    keys = list(rows[0])
    print(f"{'':56}" + "".join(f"{'run ' + str(i + 1):>9}" for i in range(len(rows))) + f"{'mean':>9}")
    for key in keys:
        values = [row[key] for row in rows]
        print(f"{key:56}" + "".join(f"{v:>9}" for v in values) + f"{sum(values) / len(values):>9.0f}")
    print("\nms; the instrument's delays pass while the program pauses, so they are not added to the total")


if __name__ == "__main__":
    if sys.argv[1] == "--table":
        table(sys.argv[2])
    elif sys.argv[1] == "--looks":
        try:
            lookup, look, after = looks(int(sys.argv[3]), events_of(sys.argv[2]))
            print(f"drive found at lookup {lookup} of 5 ({after} ms after the request ended); gone at look {look} of 5 after the write")
        except (StopIteration, ValueError):
            print("lookups: not all times known")
    else:
        print(json.dumps(split(sys.argv[1])))
