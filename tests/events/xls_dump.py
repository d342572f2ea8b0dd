"""Prints an .xls file as JSON, read by xlrd: {"sheets": [{"name", "rows"}]}.

Every cell is given as its text; a cell that is not text is given as
{"type": n, "value": ...} so a test sees what it did not expect.
"""
import json
import sys

import xlrd


def cell(c):
    if c.ctype in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return c.value
    return {"type": c.ctype, "value": c.value}


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True)
    out = {"sheets": []}
    for sheet in book.sheets():
        rows = [[cell(sheet.cell(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
        out["sheets"].append({"name": sheet.name, "rows": rows})
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
