#!/usr/bin/env python3
"""Seeds for the fuzz targets, taken from the test tables.

A target names the tests whose tables feed it in a line
"// fuzz-seeds: tests/x/test_a.cpp tests/y/test_b.cpp". Every string literal
that a table row streams in ("<< ...") becomes one seed file, in Windows-1251
as the port and the files carry text.

A target without that line, a named file that does not exist or gives no
seed is an error (exit status 1, every one named); the normal test suite runs
this script so that a renamed test cannot silently leave a fuzzer seedless.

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
    """The seeds of one target, or an error line when it has none to give."""
    sources = []
    with open(target_file, encoding="utf-8") as f:
        for line in f:
            if line.startswith("// fuzz-seeds:"):
                sources += line.split(":", 1)[1].split()
    name = os.path.basename(target_file)
    if not sources:
        return None, f"{name}: no '// fuzz-seeds:' line names the tests that seed it"
    seeds = set()
    for src in sources:
        path = os.path.join(root, src)
        if not os.path.isfile(path):
            return None, f"{name}: seed file {src} does not exist (renamed?)"
        found = 0
        with open(path, encoding="utf-8") as f:
            for line in f:
                if "<<" not in line:
                    continue
                # What stands after the first "<<": the row's values.
                for lit in LITERAL.findall(line.split("<<", 1)[1]):
                    seeds.add(to_bytes(unescape(lit)))
                    found += 1
        if not found:
            return None, f"{name}: {src} has no table row to take seeds from"
    return seeds, None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, out = sys.argv[1], sys.argv[2]
    fuzz_dir = os.path.join(root, "fuzz")
    errors = []
    for name in sorted(os.listdir(fuzz_dir)):
        if not (name.startswith("fuzz_") and name.endswith(".cpp")):
            continue
        seeds, error = seeds_for(root, os.path.join(fuzz_dir, name))
        if error:
            errors.append(error)
            continue
        folder = os.path.join(out, name[:-4])
        os.makedirs(folder, exist_ok=True)
        for seed in seeds:
            digest = hashlib.sha1(seed).hexdigest()[:16]
            with open(os.path.join(folder, digest), "wb") as f:
                f.write(seed)
    # Every problem at once, and a failure: a fuzzer without seeds would run
    # on nothing, or not at all.
    for error in errors:
        print("seeds_from_tests.py: " + error, file=sys.stderr)
    sys.exit(1 if errors else 0)


if __name__ == "__main__":
    main()
