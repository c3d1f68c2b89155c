#!/usr/bin/env python3
"""Replays the README's walkthrough of the tool and compares each command's
output with the output the README shows.

    readme_walkthrough.py README BUILD_DIR EXAMPLES_DIR

Every line "$ COMMAND" in a code block of the section "The tool" runs in a
scratch directory holding `build` (a link to BUILD_DIR) and a copy of the
examples; the lines after it, up to the next command, are its output. The
file books.csv is made from what `cat books.csv` shows, and bad.txt is the
copy of the customers table with the three mistakes the README describes.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

BAD_LINES = (
    "     1Ada Lovelace        London            1250.50T12/10/1815\r\n"
    "     4Alan Turing         Wilmslow           12x.50Q13/45/1912\r\n"
    "     5Edsger Dijkstra     Nuenen             312.75T05/11/1930\r\n")


def steps(readme):
    text = open(readme, encoding="utf-8").read()
    section = text[text.index("## The tool\n"):]
    section = section[:section.index("\n## ", 1)]
    for block in re.findall(r"```\n(.*?)```", section, re.S):
        lines = block.split("\n")
        i = 0
        while i < len(lines):
            if not lines[i].startswith("$ "):
                i += 1
                continue
            command, expected = lines[i][2:], []
            i += 1
            while i < len(lines) and not lines[i].startswith("$ "):
                expected.append(lines[i])
                i += 1
            while expected and expected[-1] == "":
                expected.pop()
            yield command, expected


def main():
    readme, build, examples = sys.argv[1:4]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="flatfile-readme-") as work:
        os.symlink(os.path.abspath(build), os.path.join(work, "build"))
        os.mkdir(os.path.join(work, "examples"))
        for name in os.listdir(examples):
            if os.path.isfile(os.path.join(examples, name)):
                shutil.copy(os.path.join(examples, name), os.path.join(work, "examples"))
        schema = open(os.path.join(examples, "customers.sch"), newline="").read()
        with open(os.path.join(work, "bad.sch"), "w", newline="") as f:
            f.write(schema.replace("[CUSTOMERS]", "[BAD]"))
        with open(os.path.join(work, "bad.txt"), "w", newline="") as f:
            f.write(BAD_LINES)
        env = dict(os.environ, ORMIX_WININI=os.path.join(work, "win.ini"))
        for command, expected in steps(readme):
            if command == "cat books.csv":
                with open(os.path.join(work, "books.csv"), "w") as f:
                    f.write("\n".join(expected) + "\n")
                continue
            run = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True, text=True)
            shown = (run.stdout + run.stderr).replace("\r", "").rstrip("\n")
            got = shown.split("\n") if shown else []
            if got != expected:
                failures += 1
                print("README step differs: $ " + command)
                print("  shown:\n    " + "\n    ".join(expected))
                print("  got:\n    " + "\n    ".join(got))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
