#!/usr/bin/env python3
"""Differential test of zelbrim-import: random USFM books, verse-per-line files and tables
(import_sources.py), each with random options, run through the program and through its model
(import_model.py) and compared on the exit status, the books file and the text written (byte
for byte) and every diagnostic's file, line, severity and tag.

Whatever the program writes must also be what the rest of the way accepts: the two files load
in the converter's model (and in zelbrim with --zelbrim), and the checker's model (and
zelbrim-check with --checker) finds no error in them and no warning under a tag the import did
not report.

  import_differential.py [PROGRAM] [--checker CHECKER] [--zelbrim ZELBRIM]
                         [--count N] [--start S] [--keep DIR]

Without PROGRAM only the model runs, through the same checks of what it writes. --keep DIR
writes each failing case into DIR/<number>/ (its sources and args). ZELBRIM_E2E_WRAPPER (for
example "wine") is put before the programs, split at spaces.
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True
import check_model  # noqa: E402
import import_model  # noqa: E402
import import_sources  # noqa: E402
import zelbrim_model  # noqa: E402

DIAGNOSTIC = re.compile(rb"^(.+?):([0-9]+): (error|warning|note): (.*) \[([a-z-]+)\]$")
WRAPPER = os.environ.get("ZELBRIM_E2E_WRAPPER", "").split()
FILLER_LIMIT = 20000   # the converter writes every filler verse; keep its runs short

# The converter's option u writes the apostrophe letters and the ideographic space in a fixed
# form as the import's decoding does.
zelbrim_model.FIXED_FORMS.update(import_model.EXTRA_FIXED_FORMS)


def options_of(args, names_from=None):
    o = import_model.Options()
    for k in range(0, len(args) - 1, 2):
        key, value = args[k], args[k + 1]
        setattr(o, {"--from": "source_format", "--encoding": "encoding", "--numbers": "numbers",
                    "--name": "name", "--notes": "notes", "--titles": "titles"}[key], value)
    o.names_from = names_from
    return o


def diagnostics_of(output, files):
    found = []
    for line in output.split(b"\n"):
        m = DIAGNOSTIC.match(line.rstrip(b"\r"))
        if m:
            found.append(import_model.Diagnostic(m.group(1).decode("utf-8", "replace"),
                                                 int(m.group(2)), m.group(3).decode(),
                                                 m.group(5).decode()))
    order = [name for name, _ in files]
    return sorted(found, key=lambda d: (order.index(d.file) if d.file in order else len(order),
                                        d.line, d.severity, d.tag))


def canonical(diagnostics, files):
    order = [name for name, _ in files]
    return sorted(diagnostics, key=lambda d: (order.index(d.file) if d.file in order
                                              else len(order), d.line, d.severity, d.tag))


def first_errors(diagnostics):
    seen = set()
    kept = []
    for d in diagnostics:
        if d.severity == "error" and d.file not in seen:
            seen.add(d.file)
            kept.append(d)
    return kept


def json_diagnostics(program, folder, files, args):
    """The diagnostics of a run with --format json, as (file, line, severity, tag), sorted as
    the GNU lines are."""
    command = WRAPPER + [program, "--all", "--format", "json"] + args + \
        ["-b", "books.json.txt", "-o", "text.json.txt"] + [name for name, _ in files]
    done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    found = []
    for line in done.stdout.splitlines():
        record = json.loads(line)
        found.append(import_model.Diagnostic(record["file"], record["line"], record["severity"],
                                             record["tag"]))
    return done.returncode, canonical(found, files)


def run_program(program, folder, files, args):
    for name, data in files:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    for name in ("books.txt", "text.txt"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    command = WRAPPER + [program, "--all"] + args + ["-b", "books.txt", "-o", "text.txt"] + \
        [name for name, _ in files]
    done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    outputs = []
    for name in ("books.txt", "text.txt"):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                outputs.append(f.read())
        else:
            outputs.append(None)
    return done.returncode, outputs[0], outputs[1], diagnostics_of(done.stdout + done.stderr,
                                                                  files), done


def largest_gap(text):
    """The largest verse or chapter number in the text: filler verses cost time in zelbrim."""
    numbers = [int(n) for n in re.findall(rb"(?m)^([0-9]{1,12})\b", text)]
    return max(numbers, default=0)


def check_written(books, text, utf8, reported, checker=None, zelbrim=None, folder=None):
    """What is wrong with what an import wrote, or None: it must load in zelbrim and check
    with no error and no warning under a tag the import did not report."""
    tags = {d.tag for d in reported}
    report = check_model.check(books, text, utf8=utf8, books_name="books.txt",
                               text_name="text.txt", all_shown=True)
    for d in report.order:
        if d.severity == "error" or (d.severity == "warning" and d.tag not in tags):
            return "the checker's model finds %s [%s] at %s:%d" % (d.severity, d.tag, d.file,
                                                                     d.line)
    if largest_gap(text) > FILLER_LIMIT:
        return None
    args = [b"books.txt", b"B", b"I"] + ([b"u"] if utf8 else [])
    with tempfile.TemporaryDirectory() as own:
        with open(os.path.join(own, "books.txt"), "wb") as f:
            f.write(books)
        result = zelbrim_model.run(args, own, text)
    if result.status != 0:
        return "zelbrim's model stops: %r" % result.stderr[-80:]
    if folder is not None and checker is not None:
        command = WRAPPER + [checker, "--all", "-q", "--format", "gnu"] + \
            (["--utf8"] if utf8 else []) + ["books.txt", "text.txt"]
        done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
        for d in diagnostics_of(done.stdout, []):
            if d.severity == "error" or (d.severity == "warning" and d.tag not in tags):
                return "zelbrim-check finds %s [%s] at %s:%d" % (d.severity, d.tag, d.file, d.line)
    if folder is not None and zelbrim is not None:
        with open(os.path.join(folder, "text.txt"), "rb") as f:
            done = subprocess.run(WRAPPER + [zelbrim] + [a.decode() for a in args], cwd=folder,
                                  stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=60)
        if done.returncode != 0:
            return "zelbrim stops: %r" % done.stderr[-80:]
    return None


def one_case(index, start, program, checker, zelbrim, root):
    r = random.Random(start * 100003 + index)
    files, args = import_sources.sources(r)
    expected = import_model.run(files, options_of(args))
    expected_diagnostics = canonical(expected.diagnostics, files)
    problems = []
    utf8 = "latin1" not in args
    if program is None:
        if expected.status == 0:
            wrong = check_written(expected.books, expected.text, utf8, expected.diagnostics)
            if wrong:
                problems.append("model's own output: " + wrong)
        return index, files, args, problems
    folder = os.path.join(root, str(index))
    os.makedirs(folder, exist_ok=True)
    status, books, text, diagnostics, done = run_program(program, folder, files, args)
    if status != expected.status:
        problems.append("status %d, model %d" % (status, expected.status))
    if status == 1 and (books is not None or text is not None):
        problems.append("status 1 and an output written")
    if expected.status == 0 and status == 0:
        if books != expected.books:
            problems.append("books file differs:\n  program %r\n  model   %r"
                            % (books, expected.books))
        if text != expected.text:
            problems.append("text differs:\n  program %r\n  model   %r" % (text, expected.text))
    if status == 1 and expected.status == 1:
        # After an error, what is read of the rest is a matter of recovery: the first error
        # of each source must agree.
        diagnostics = first_errors(diagnostics)
        expected_diagnostics = first_errors(expected_diagnostics)
    if diagnostics != expected_diagnostics:
        extra = [d for d in diagnostics if d not in expected_diagnostics]
        missing = [d for d in expected_diagnostics if d not in diagnostics]
        problems.append("diagnostics differ:\n  program only %s\n  model only   %s"
                        % (extra, missing))
    if status == 0 and books is not None and text is not None:
        wrong = check_written(books, text, utf8, diagnostics, checker, zelbrim, folder)
        if wrong:
            problems.append("program's output: " + wrong)
    if index % 10 == 0:
        # The same findings in JSON Lines as in GNU lines.
        json_status, in_json = json_diagnostics(program, folder, files, args)
        gnu = diagnostics_of(done.stdout + done.stderr, files)
        if json_status != status or in_json != gnu:
            problems.append("--format json differs from the GNU lines:\n  json %s\n  gnu  %s"
                            % (in_json, gnu))
    if done.returncode < 0 or done.returncode > 2:
        problems.append("ended by signal or with status %d: %r" % (done.returncode,
                                                                   done.stderr[-200:]))
    return index, files, args, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program", nargs="?")
    parser.add_argument("--checker")
    parser.add_argument("--zelbrim")
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--start", type=int, default=1)
    parser.add_argument("--keep")
    options = parser.parse_args()
    for name in ("program", "checker", "zelbrim"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            results = list(pool.map(lambda i: one_case(i, options.start, options.program,
                                                       options.checker, options.zelbrim, root),
                                    range(options.count)))
        for index, files, args, problems in results:
            if not problems:
                continue
            failures += 1
            if failures <= 10:
                print("case %d (%s %s):" % (index, " ".join(args),
                                            " ".join(name for name, _ in files)))
                for p in problems:
                    print("  " + p)
            if options.keep:
                keep = os.path.join(options.keep, str(index))
                shutil.rmtree(keep, ignore_errors=True)
                os.makedirs(keep)
                for name, data in files:
                    with open(os.path.join(keep, name), "wb") as f:
                        f.write(data)
                with open(os.path.join(keep, "args"), "w") as f:
                    f.write("\n".join(args + ["-b", "books.txt", "-o", "text.txt"]
                                      + [name for name, _ in files]) + "\n")
                with open(os.path.join(keep, "problems"), "w") as f:
                    f.write("\n".join(problems) + "\n")
    print("%d of %d cases differ" % (failures, options.count))
    if failures and options.keep:
        print("kept in %s" % options.keep)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
