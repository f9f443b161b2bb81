#!/usr/bin/env python3
"""Writes the ctest file that runs the test executable one suite per process.

A case per process paid the executable's start-up (about a second with the sanitizers, three under
load) more than a thousand times; a suite per process pays it once per suite and still lets ctest
spread the suites over every core. A parameterised case without a name generator is refused here,
at build time: its listed name is a bare index and its value a byte dump, which say nothing in a
failure report.

usage: register_suites.py EXECUTABLE OUTPUT_CMAKE_FILE TIMEOUT_SECONDS
"""
import os
import subprocess
import sys


def list_suites(executable):
    listing = subprocess.run([executable, "--gtest_list_tests"], check=True, capture_output=True,
                             text=True, timeout=300).stdout
    suites, unnamed, cases = [], [], {}
    suite = None
    for line in listing.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            suite = line.split("#", 1)[0].strip()
            if not suite.endswith("."):
                continue  # gtest_main's banner, not a suite
            suites.append(suite)
            cases[suite] = 0
            continue
        if suite is None:
            continue
        cases[suite] += 1
        name, _, comment = line.strip().partition("#")
        name = name.strip()
        case = name.rsplit("/", 1)[-1]
        if case.isdigit() and "byte object" in comment:
            unnamed.append(f"{suite}{name}")
    return [(s[:-1] if s.endswith(".") else s, cases[s]) for s in suites], unnamed


def bracket(text):
    # CMake's long bracket argument: nothing inside it is expanded.
    return f"[==[{text}]==]"


def main():
    executable, output, timeout = sys.argv[1], sys.argv[2], sys.argv[3]
    suites, unnamed = list_suites(executable)
    if unnamed:
        print("register_suites: these parameterised cases have no name; give them one "
              "(tests/support/named_case.h):", file=sys.stderr)
        for case in unnamed:
            print(f"  {case}", file=sys.stderr)
        return 1
    if len({name for name, _ in suites}) != len(suites):
        print("register_suites: a suite is listed twice", file=sys.stderr)
        return 1
    lines = []
    for suite, count in suites:
        # A fresh build has no timings yet: the larger suites start first so none is left running
        # alone at the end.
        lines.append(f"add_test({bracket(suite)} {bracket(executable)} {bracket('--gtest_filter=' + suite + '.*')})")
        lines.append(f"set_tests_properties({bracket(suite)} PROPERTIES TIMEOUT {timeout} COST {count})")
    with open(output + ".tmp", "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(output + ".tmp", output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
