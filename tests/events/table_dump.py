#!/usr/bin/env python3
"""Reads a CSV or XLSX export back with independent readers (Python's csv
module, openpyxl) and prints what they see as JSON for the tests."""
import csv
import datetime
import json
import sys


def dump_csv(path):
    raw = open(path, 'rb').read()
    with open(path, newline='', encoding='utf-8-sig') as f:
        rows = list(csv.reader(f, delimiter=';'))
    return {'bom': raw.startswith(b'\xef\xbb\xbf'), 'crlf': b'\r\n' in raw, 'rows': rows}


def dump_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)
    ws = book.worksheets[0]
    rows, dates, numbers, date_formats, fills, fonts = [], [], [], [], [], []
    for row in ws.iter_rows():
        values, is_date, is_number, formats = [], [], [], []
        for cell in row:
            v = cell.value
            if isinstance(v, datetime.datetime):
                values.append(v.strftime('%Y-%m-%d %H:%M:%S'))
                is_date.append(True)
                is_number.append(False)
                formats.append(cell.number_format)
            elif isinstance(v, (int, float)) and not isinstance(v, bool):
                # As a spreadsheet shows it: a format of zeros pads the number.
                text = str(int(v)) if float(v).is_integer() else str(v)
                fmt = cell.number_format
                if fmt and set(fmt) == {'0'}:
                    text = ('-' + text[1:].zfill(len(fmt))) if text.startswith('-') \
                        else text.zfill(len(fmt))
                values.append(text)
                is_date.append(False)
                is_number.append(True)
            else:
                values.append('' if v is None else str(v))
                is_date.append(False)
                is_number.append(False)
        rows.append(values)
        dates.append(is_date)
        numbers.append(is_number)
        date_formats.append(formats)
        first = row[0]
        fill = first.fill.fgColor.rgb if first.fill and first.fill.fill_type == 'solid' else None
        fills.append(fill if isinstance(fill, str) else None)
        font = first.font.color.rgb if first.font and first.font.color else None
        fonts.append(font if isinstance(font, str) else None)
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    return {'sheet': ws.title, 'frozen': ws.freeze_panes, 'rows': rows, 'dates': dates,
            'numbers': numbers, 'dateFormats': sorted({f for r in date_formats for f in r}),
            'fills': fills, 'fonts': fonts, 'widths': widths,
            'headerBold': bool(ws.cell(1, 1).font.b)}


path = sys.argv[1]
out = dump_xlsx(path) if path.lower().endswith('.xlsx') else dump_csv(path)
json.dump(out, sys.stdout, ensure_ascii=False)
