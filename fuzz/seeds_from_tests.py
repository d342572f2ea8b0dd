#!/usr/bin/env python3
"""Seeds for the fuzz targets, taken from the test tables.

A target names the tests whose tables feed it in a line
"// fuzz-seeds: tests/x/test_a.cpp tests/y/test_b.cpp". Every string literal
that a table row streams in ("<< ...") becomes one seed file, in Windows-1251
as the port and the files carry text.

usage: seeds_from_tests.py SOURCE_ROOT OUT_DIR
"""
import hashlib
import os
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "0": "\0", "\\": "\\", '"': '"', "'": "'"}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        nxt = text[i + 1] if i + 1 < len(text) else ""
        if nxt == "x":
            m = re.match(r"[0-9a-fA-F]{1,2}", text[i + 2:])
            out.append(chr(int(m.group(0), 16)) if m else "x")
            i += 2 + (len(m.group(0)) if m else 0)
        else:
            out.append(ESCAPES.get(nxt, nxt))
            i += 2
    return "".join(out)


def to_bytes(text):
    try:
        return text.encode("cp1251")
    except UnicodeEncodeError:
        # \xNN escapes stand for bytes already.
        return text.encode("latin-1", errors="replace")


def seeds_for(root, target_file):
    sources = []
    with open(target_file, encoding="utf-8") as f:
        for line in f:
            if line.startswith("// fuzz-seeds:"):
                sources += line.split(":", 1)[1].split()
    seeds = set()
    for src in sources:
        with open(os.path.join(root, src), encoding="utf-8") as f:
            for line in f:
                if "<<" not in line:
                    continue
                # What stands after the first "<<": the row's values.
                for lit in LITERAL.findall(line.split("<<", 1)[1]):
                    seeds.add(to_bytes(unescape(lit)))
    return seeds


def main():
    root, out = sys.argv[1], sys.argv[2]
    fuzz_dir = os.path.join(root, "fuzz")
    for name in sorted(os.listdir(fuzz_dir)):
        if not (name.startswith("fuzz_") and name.endswith(".cpp")):
            continue
        target = name[:-4]
        folder = os.path.join(out, target)
        os.makedirs(folder, exist_ok=True)
        for seed in seeds_for(root, os.path.join(fuzz_dir, name)):
            digest = hashlib.sha1(seed).hexdigest()[:16]
            with open(os.path.join(folder, digest), "wb") as f:
                f.write(seed)


if __name__ == "__main__":
    main()
