#!/usr/bin/env python3
"""Compares each report's fields with the cells a spreadsheet read from it.

Usage: spreadsheet_cells.py REPORTS CELLS NAME
REPORTS holds the three reports, CELLS the same files as the spreadsheet wrote them back (UTF-8,
tab-separated). Every row must have the report line's fields (decoded from Windows-1252, split as
a comma-separated line with RFC 4180 quotes), no cell beyond them, and the GUID report no row wider
than its heading. NAME must stand in the paths the reports hold, as the spreadsheet shows them.
"""
import csv
import io
import sys

REPORTS = ("tarnwick.csv", "tarnwick_g.csv", "tarnwick_t.csv")


def rows(text, delimiter):
    return [row for row in csv.reader(io.StringIO(text, newline=""), delimiter=delimiter)]


def trimmed(row):
    while row and row[-1] == "":
        row = row[:-1]
    return row


def main(reports, cells, name):
    failures = 0
    seen_name = False
    for report in REPORTS:
        with open(f"{reports}/{report}", "rb") as f:
            fields = rows(f.read().decode("cp1252"), ",")
        with open(f"{cells}/{report}", encoding="utf-8") as f:
            read = rows(f.read(), "\t")
        if len(read) != len(fields):
            print(f"{report}: {len(fields)} lines, the spreadsheet read {len(read)} rows")
            failures += 1
            continue
        width = len(fields[1]) if report == "tarnwick_g.csv" else None
        for number, (want, got) in enumerate(zip(fields, read), 1):
            if trimmed(want) != trimmed(got):
                print(f"{report} line {number}: fields {want!r}, cells {got!r}")
                failures += 1
            if width is not None and len(trimmed(got)) > width:
                print(f"{report} line {number}: {len(trimmed(got))} cells, the heading has {width}")
                failures += 1
            seen_name = seen_name or any(name in cell for cell in got)
    if not seen_name:
        print(f"no cell shows {name!r}")
        failures += 1
    if failures:
        sys.exit(1)
    print("spreadsheet: every report reads back field by field")


if __name__ == "__main__":
    main(*sys.argv[1:])
