#!/usr/bin/env python3
"""The checker's JSON Lines and SARIF output carry exactly the diagnostics of its GNU lines.

  check_formats.py CHECKER SCHEMA

Runs every case folder under tests/e2e/check_cases whose command line checks a text, as it
stands and with --enable all, once for each form, and compares: the same exit status and
standard error; each JSON object and each SARIF result the GNU line's file, line, severity,
tag and message, in the same order (all three UTF-8, the same characters); the SARIF log
valid against the official schema (SCHEMA, with Python's jsonschema), its rules the tags.
Exits 77 (skipped) when jsonschema is not installed.
"""

import json
import os
import re
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
CASES_DIR = os.path.join(os.path.dirname(HERE), "check_cases")
GNU = re.compile(r"^(.+?):([0-9]+): (error|warning|note): (.*) \[([a-z-]+)\]$")
VALUE_KEYS = {"file", "line", "severity", "tag", "message", "notes"}


def run(checker, folder, args):
    stdin_path = os.path.join(folder, "stdin")
    stdin = open(stdin_path, "rb").read() if os.path.isfile(stdin_path) else b""
    done = subprocess.run([checker] + args, cwd=folder, input=stdin, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def gnu_records(stdout):
    """(file, line, severity, tag, message, notes) of each finding; a note line belongs to the
    finding of its tag before it and is (file, line, message), but the count of findings not
    shown stands alone."""
    records = []
    for line in stdout.decode("utf-8").splitlines():
        m = GNU.match(line)
        assert m, "not a GNU diagnostic: %r" % line
        count_note = re.fullmatch(r"[0-9]+ more \[[a-z-]+\] not shown; --all shows them", m.group(4))
        if m.group(3) == "note" and records and records[-1][3] == m.group(5) and not count_note:
            records[-1][5].append((m.group(1), int(m.group(2)), m.group(4)))
            continue
        records.append((m.group(1), int(m.group(2)), m.group(3), m.group(5), m.group(4), []))
    return records


def json_records(stdout):
    records = []
    for line in stdout.decode("utf-8").splitlines():
        obj = json.loads(line)
        for key in obj:
            assert key in VALUE_KEYS or re.fullmatch(r"[a-z_]+", key), key
        notes = [(n["file"], n["line"], n["message"]) for n in obj.get("notes", [])]
        records.append((obj["file"], obj["line"], obj["severity"], obj["tag"], obj["message"], notes))
    return records


def sarif_records(stdout, validator, tags):
    log = json.loads(stdout.decode("utf-8"))
    errors = sorted(validator.iter_errors(log), key=str)
    assert not errors, "the SARIF log is not valid: %s" % errors[0]
    (run,) = log["runs"]
    rules = run["tool"]["driver"]["rules"]
    assert [r["id"] for r in rules] == tags, [r["id"] for r in rules]
    records = []
    for result in run["results"]:
        assert rules[result["ruleIndex"]]["id"] == result["ruleId"]
        def place(location):
            where = location["physicalLocation"]
            uri = urllib.parse.unquote_to_bytes(where["artifactLocation"]["uri"])
            return (uri.decode("utf-8", errors="backslashreplace"),
                    where["region"]["startLine"])
        notes = [place(n) + (n["message"]["text"],) for n in result.get("relatedLocations", [])]
        records.append(place(result["locations"][0]) + (result["level"], result["ruleId"],
                                                        result["message"]["text"], notes))
    return records


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: check_formats.py CHECKER SCHEMA\n")
        return 2
    try:
        import jsonschema
    except ImportError:
        print("jsonschema not installed (apt-get install python3-jsonschema): skipped")
        return 77
    checker, schema_path = os.path.abspath(argv[0]), argv[1]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft4Validator(schema)
    failures = 0
    runs = 0
    tags = None
    for name in sorted(os.listdir(CASES_DIR)):
        folder = os.path.join(CASES_DIR, name)
        with open(os.path.join(folder, "args"), "rb") as f:
            args = [a.decode("latin-1") for a in f.read().split(b"\n")[:-1]]
        if any(a in ("--help", "--version", "--inventory", "--format") for a in args):
            continue
        for extra in ([], ["--enable", "all"], ["--all"]):
            status, out, err = run(checker, folder, extra + args)
            if status == 2:
                continue   # a usage error or a file not read: no diagnostics to carry
            expected = gnu_records(out)
            for form in ("json", "sarif"):
                runs += 1
                f_status, f_out, f_err = run(checker, folder, ["--format", form] + extra + args)
                try:
                    assert (f_status, f_err) == (status, err), "status or standard error differ"
                    if form == "json":
                        got = json_records(f_out)
                    else:
                        if tags is None:
                            tags = [r["id"] for r in json.loads(f_out)["runs"][0]["tool"]["driver"]["rules"]]
                        got = sarif_records(f_out, validator, tags)
                    assert got == expected, "records differ:\n  %s\n  %s" % (got, expected)
                except (AssertionError, ValueError, KeyError) as e:
                    failures += 1
                    print("%s %s --format %s: %s" % (name, " ".join(extra), form, e))
    print("%d runs, %d failures" % (runs, failures))
    return 1 if failures or runs == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
