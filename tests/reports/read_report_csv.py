"""Reads a report's CSV file the way a spreadsheet import would, with Python's
csv module, and prints what it found as JSON: the header, the records, and
for each cell the number it reads as (null when it is not a number)."""
import csv
import json
import sys


def as_number(cell):
    try:
        return float(cell)
    except ValueError:
        return None


with open(sys.argv[1], newline="", encoding="utf-8") as source:
    records = list(csv.reader(source))

json.dump(
    {
        "header": records[0] if records else [],
        "rows": records[1:],
        "numbers": [[as_number(cell) for cell in row] for row in records[1:]],
    },
    sys.stdout,
)
