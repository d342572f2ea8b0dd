#!/usr/bin/env python3
"""Every text the Russian guide quotes in «…» as the program's own is a text
the program has: a string literal of src/ (menu accelerators "&" aside).

A quote may run over a line end; a quote may be a menu path ("Панель → Прочитать все настройки"), each step a
text of its own; "…" standing for a value the program fills in matches any
text there, and a lone letter (n, m) matches a %1-style argument.

    guide_texts.py SOURCE_ROOT
"""
import pathlib
import re
import sys

# Quotes in the guide that are not texts of the program's own controls and
# messages: what the installer types or sees as values.
NOT_UI = {
    "****",  # how a secret is masked in a compare
    ";",  # the separator of exported CSV
    "Склад",  # a site's name in an example
}

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def literals(root):
    texts = set()
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for m in LITERAL.finditer(path.read_text(encoding="utf-8")):
            text = m.group(1).replace('\\"', '"').replace("\\n", "\n")
            texts.add(text.replace("&&", "\0").replace("&", "").replace("\0", "&"))
    return texts


def pattern(step):
    out = []
    for part in re.split(r"(…|\b[nm]\b)", step):
        if part == "…":
            out.append(r".*")
        elif part in ("n", "m"):
            out.append(r"(?:%\d|\d+|[nm])")
        else:
            out.append(re.escape(part))
    return re.compile("".join(out), re.S)


def found(step, texts):
    if step in texts or step + ":" in texts:
        return True
    p = pattern(step)
    # A whole text, a label before its colon, a name the text puts in
    # quotes, or a line of a composed text ("<br>Составил: %2").
    inside = re.compile(r'(?:^|[>\n"])' + p.pattern + r'(?::|"|$)', re.S)
    return any(p.fullmatch(t) or inside.search(t) for t in texts)


def main():
    root = pathlib.Path(sys.argv[1])
    guide = (root / "docs" / "guide-ru.md").read_text(encoding="utf-8")
    texts = literals(root)
    missing = []
    quotes = {" ".join(q.split()) for q in re.findall(r"«([^»]+)»", guide)}
    for quote in sorted(quotes):
        if quote in NOT_UI:
            continue
        for step in quote.split(" → "):
            if not found(step.strip(), texts):
                missing.append(step)
    for m in missing:
        print(f"the guide quotes «{m}», which the program does not say")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
