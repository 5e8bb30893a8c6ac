#!/usr/bin/env python3
"""Reads a ctest JUnit report and prints, one a line as a ctest -R pattern, the failed tests
whose program did not start: no output at all, within a fraction of a second. Exits 1, printing
nothing, when any other test failed: that failure stands and no test is run again."""
import re
import sys
import xml.etree.ElementTree as ElementTree

NOT_STARTED_SECONDS = 0.5

failed_to_start = []
for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("status") not in ("fail", "failed") and case.find("failure") is None:
        continue
    output = "".join((case.findtext("system-out") or "", case.findtext("system-err") or ""))
    if output.strip() or float(case.get("time") or 0) >= NOT_STARTED_SECONDS:
        print(f"{case.get('name')}: a real failure", file=sys.stderr)
        sys.exit(1)
    failed_to_start.append(case.get("name"))
for name in failed_to_start:
    print("^" + re.escape(name) + "$")
