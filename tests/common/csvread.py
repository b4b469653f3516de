#!/usr/bin/env python3
# Reads a CSV file with Python's csv module and prints its rows as JSON, so
# tests read what Kelvor wrote with a reader Kelvor did not write.
# Usage: csvread.py FILE DELIMITER
import csv
import json
import sys

with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f, delimiter=sys.argv[2], strict=True))
with open(sys.argv[1], 'rb') as f:
    bom = f.read(3) == b'\xef\xbb\xbf'
json.dump({'bom': bom, 'rows': rows}, sys.stdout, ensure_ascii=False)
