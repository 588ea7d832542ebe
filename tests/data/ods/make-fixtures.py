#!/usr/bin/env python3
"""Writes the source .xlsx workbooks of the .ods fixtures by hand (plain SpreadsheetML),
has LibreOffice save each as .ods, and captures the texts LibreOffice shows for every sheet
as CSV ("save cell contents as shown", all sheets). Run from this folder:

    python3 make-fixtures.py

Needs LibreOffice (soffice). The outputs are committed; the tests never run this script.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"

# Number formats: id -> code. Style index = position in this list + 1 (0 is General).
FORMATS = [
    (164, "#,##0.00"), (165, "0.000"), (166, "0%"), (167, "0.00%"), (168, '"$"#,##0.00'),
    (169, "0.00E+00"), (170, "00000"), (171, "# ?/?"), (172, "yyyy-mm-dd"), (173, "m/d/yyyy"),
    (174, "yyyy-mm-dd hh:mm"), (175, "hh:mm:ss"), (176, "[h]:mm"), (177, "@"),
]
STYLE = {code: i + 1 for i, (_, code) in enumerate(FORMATS)}
WRAP = len(FORMATS) + 1  # General with wrapped text


def styles_xml():
    num_fmts = "".join(f'<numFmt numFmtId="{i}" formatCode="{escape(c, {chr(34): "&quot;"})}"/>' for i, c in FORMATS)
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
    xfs += "".join(f'<xf numFmtId="{i}" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>' for i, _ in FORMATS)
    xfs += '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" applyAlignment="1"><alignment wrapText="1"/></xf>'
    return (f'<styleSheet xmlns="{MAIN}"><numFmts count="{len(FORMATS)}">{num_fmts}</numFmts>'
            '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
            '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
            '<borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            f'<cellXfs count="{len(FORMATS) + 2}">{xfs}</cellXfs></styleSheet>')


def cell(ref, value, style=0):
    s = f' s="{style}"' if style else ""
    if isinstance(value, bool):
        return f'<c r="{ref}" t="b"{s}><v>{int(value)}</v></c>'
    if isinstance(value, (int, float)):
        return f'<c r="{ref}"{s}><v>{value}</v></c>'
    if isinstance(value, tuple) and value[0] == "formula":
        return f'<c r="{ref}" t="e"{s}><f>{escape(value[1])}</f><v>{escape(value[2])}</v></c>'
    return f'<c r="{ref}" t="inlineStr"{s}><is><t xml:space="preserve">{escape(value)}</t></is></c>'


def sheet_xml(rows, merges=()):
    """rows: {row number: [(column letter, value, style), ...]}"""
    data = "".join(f'<row r="{r}">' + "".join(cell(f"{c}{r}", v, s) for c, v, s in cells) + "</row>"
                   for r, cells in sorted(rows.items()))
    merge = ""
    if merges:
        merge = f'<mergeCells count="{len(merges)}">' + "".join(f'<mergeCell ref="{m}"/>' for m in merges) + "</mergeCells>"
    return f'<worksheet xmlns="{MAIN}"><sheetData>{data}</sheetData>{merge}</worksheet>'


def write_xlsx(path, sheets, active_tab=0):
    """sheets: [(name, state, sheet xml)]"""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        overrides = "".join(
            f'<Override PartName="/xl/worksheets/sheet{i + 1}.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            for i in range(len(sheets)))
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
                   f'{overrides}</Types>')
        z.writestr("_rels/.rels", f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
                   'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>')
        entries = "".join(
            f'<sheet name="{escape(name)}" sheetId="{i + 1}"' + (f' state="{state}"' if state else "") + f' r:id="rId{i + 1}"/>'
            for i, (name, state, _) in enumerate(sheets))
        z.writestr("xl/workbook.xml", f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><bookViews>'
                   f'<workbookView activeTab="{active_tab}"/></bookViews><sheets>{entries}</sheets></workbook>')
        rels = "".join(
            f'<Relationship Id="rId{i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
            f'Target="worksheets/sheet{i + 1}.xml"/>' for i in range(len(sheets)))
        rels += (f'<Relationship Id="rId{len(sheets) + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                 'relationships/styles" Target="styles.xml"/>')
        z.writestr("xl/_rels/workbook.xml.rels", f'<Relationships xmlns="{PKG_REL}">{rels}</Relationships>')
        z.writestr("xl/styles.xml", styles_xml())
        for i, (_, _, xml) in enumerate(sheets):
            z.writestr(f"xl/worksheets/sheet{i + 1}.xml", xml)


def values_and_formats():
    rows = {1: [("A", "What", 0), ("B", "Shown", 0)]}
    items = [
        ("general", 1234.5, 0), ("thousands", 1234.5, STYLE["#,##0.00"]), ("three places", 3.14159, STYLE["0.000"]),
        ("percent", 0.125, STYLE["0%"]), ("percent 2", 0.125, STYLE["0.00%"]),
        ("currency", -3, STYLE['"$"#,##0.00']), ("scientific", 12345, STYLE["0.00E+00"]),
        ("leading zeros", 42, STYLE["00000"]), ("fraction", 0.5, STYLE["# ?/?"]),
        ("iso date", 45351, STYLE["yyyy-mm-dd"]), ("us date", 45351, STYLE["m/d/yyyy"]),
        ("date and time", 45351.75, STYLE["yyyy-mm-dd hh:mm"]), ("time", 0.5, STYLE["hh:mm:ss"]),
        ("elapsed", 1.5, STYLE["[h]:mm"]), ("true", True, 0), ("false", False, 0),
        ("text number", "007", STYLE["@"]), ("spaces", "  two  spaces   inside", 0),
        ("line break", "first line\nsecond line", WRAP), ("tab", "a\tb", 0),
        ("error", ("formula", "1/0", "#DIV/0!"), 0), ("big", 123456789012, 0), ("small", -0.000123, 0),
    ]
    for i, (label, value, style) in enumerate(items, start=2):
        rows[i] = [("A", label, 0), ("B", value, style)]
    return sheet_xml(rows)


def offset_merged_repeated():
    rows = {
        3: [("C", "Region", 0), ("D", "Q1", 0), ("E", "Q2", 0), ("F", "Q3", 0)],
        4: [("C", "North", 0), ("D", 7, 0), ("E", 7, 0), ("F", 7, 0)],       # one value repeated across columns
        5: [("C", "Merged", 0), ("D", 1, 0), ("E", 2, 0), ("F", 3, 0)],      # C5:C6 merged
        6: [("D", 1, 0), ("E", 2, 0), ("F", 3, 0)],
        7: [("C", "Same", 0), ("D", 5, 0), ("E", 5, 0), ("F", 5, 0)],        # three equal rows
        8: [("C", "Same", 0), ("D", 5, 0), ("E", 5, 0), ("F", 5, 0)],
        9: [("C", "Same", 0), ("D", 5, 0), ("E", 5, 0), ("F", 5, 0)],
        10: [("C", "Wide merge", 0)],                                         # C10:F10 merged
        14: [("H", "last", 0)],                                               # after empty rows, further right
    }
    return sheet_xml(rows, merges=("C5:C6", "C10:F10"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    work = tempfile.mkdtemp()
    books = {
        "values-and-formats": [("Values", "", values_and_formats())],
        "offset-merged-repeated": [("Offset", "", offset_merged_repeated())],
        "three-sheets-one-hidden": [
            ("Visible", "", sheet_xml({1: [("A", "first sheet", 0)]})),
            ("Active", "", sheet_xml({2: [("B", "second sheet, active", 0)]})),
            ("Hidden", "hidden", sheet_xml({1: [("A", "hidden sheet", 0), ("B", 3, 0)]})),
        ],
    }
    # The source makes its second sheet active, but a headless conversion has no view, so the
    # .ods gets no view settings (no ActiveTable) and opens on its first sheet.
    active = {"three-sheets-one-hidden": 1}
    for name, sheets in books.items():
        xlsx = os.path.join(here, name + ".xlsx")
        write_xlsx(xlsx, sheets, active.get(name, 0))
        subprocess.run(["soffice", "--headless", "--convert-to", "ods", "--outdir", here, xlsx], check=True)
        # Every sheet's texts as shown: UTF-8, comma, quote; sheet -1 writes NAME-SHEET.csv per sheet.
        subprocess.run(["soffice", "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1",
                        "--outdir", work, os.path.join(here, name + ".ods")], check=True)
        for sheet, _, _ in sheets:
            shutil.copy(os.path.join(work, f"{name}-{sheet}.csv"), os.path.join(here, f"{name}.{sheet}.shown.csv"))
    shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
