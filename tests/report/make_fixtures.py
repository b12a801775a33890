#!/usr/bin/python3
"""Writes the workbooks the xlsx-upload tests read, with openpyxl (a real
producer), into the folder given as the only argument.

The expected uploads are written out in tst_xlsx_upload_tool.cpp; a change to a
cell here needs the same change there.
"""
import datetime
import os
import shutil
import sys
import zipfile

from openpyxl import Workbook
from openpyxl.styles import Alignment

HEADER = ["AWB", "Nume destinatar", "Judet destinatar", "Oras destinatar",
          "Adresa destinatar", "Adresa ridicare", "Referinta client", "Suma ramburs",
          "Data", "Data colectare ramburs", "Numar colete livrate"]


def first_sheet(wb, title="Sumar"):
    ws = wb.active
    ws.title = title
    ws["A1"] = "Raport incasari Sameday"
    return ws


def report(path):
    """Two worksheets; the collections on the second, with the cell kinds a
    courier's report holds and the texts that need escaping in JSON."""
    wb = Workbook()
    first_sheet(wb)
    ws = wb.create_sheet("Incasari")
    ws.append(HEADER + ["Observatii"])

    # Row 2: texts with a quotation mark, a line feed, a backslash, a slash
    # and Romanian letters; an amount, a date, a date with a time, a count.
    ws.append(["1EMGLN000000001", 'Ana "Ani" Pop', "Iași", "Brașov", "Str. Lungă 5\nbl. A",
               "Depozit\\Hala 2", "REF/2024/001", 1234.5, datetime.datetime(2024, 3, 15),
               datetime.datetime(2024, 3, 15, 14, 30), 2, "right of K"])
    ws["E2"].alignment = Alignment(wrap_text=True)
    ws["H2"].number_format = "#,##0.00"
    ws["I2"].number_format = "dd.mm.yyyy"
    ws["J2"].number_format = "dd.mm.yyyy hh:mm"

    # Row 3: capital diacritics, a tab, an astral character; E left out; a
    # truth value, a formula without a stored result, an error, a time-only
    # format, a negative number under a date format.
    ws["A3"] = "1EMGLN000000002"
    ws["B3"] = "Ștefan Țurcanu"
    ws["C3"] = "Cluj\tNapoca"
    ws["D3"] = "Dej"
    ws["F3"] = "\U0001F4E6 Depozit"
    ws["G3"] = True
    ws["H3"] = "=0.1+0.2"
    ws["I3"] = "#N/A"
    ws["J3"] = 0.5
    ws["J3"].number_format = "hh:mm"
    ws["K3"] = -3
    ws["K3"].number_format = "dd.mm.yyyy"

    # Row 4 is stored without cells (a formatted row); row 5 has A and K only.
    ws.row_dimensions[4].height = 21
    ws["A5"] = "1EMGLN000000005"
    ws["K5"] = 1
    wb.save(path)


def header_only(path):
    wb = Workbook()
    first_sheet(wb)
    wb.create_sheet("Incasari").append(HEADER)
    wb.save(path)


def bad_header(path, column, text):
    wb = Workbook()
    first_sheet(wb)
    ws = wb.create_sheet("Incasari")
    header = list(HEADER)
    header[column] = text
    ws.append(header)
    ws.append(["1EMGLN000000001"] + [""] * 10)
    wb.save(path)


def one_sheet(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Incasari"
    ws.append(HEADER)
    ws.append(["1EMGLN000000001"])
    wb.save(path)


def collections_on_first_sheet(path):
    """The collections on the first sheet, another table on the second."""
    wb = Workbook()
    ws = wb.active
    ws.title = "Incasari"
    ws.append(HEADER)
    ws.append(["1EMGLN000000001"])
    other = wb.create_sheet("Totaluri")
    other.append(["Luna", "Total"])
    wb.save(path)


def chart_sheet_first(path):
    """A chart sheet before the worksheets does not count: the second
    worksheet is the report even though it is the workbook's third sheet."""
    wb = Workbook()
    first_sheet(wb)
    wb.create_chartsheet("Grafic", 0)
    ws = wb.create_sheet("Incasari")
    ws.append(HEADER)
    ws.append(["1EMGLN000000009", "Ion"])
    wb.save(path)


def hidden_first(path):
    """A hidden worksheet counts: the report is the second worksheet even when
    the first one is hidden."""
    wb = Workbook()
    first_sheet(wb).sheet_state = "hidden"
    ws = wb.create_sheet("Incasari")
    ws.append(HEADER)
    ws.append(["1EMGLN000000007", "Maria"])
    wb.active = 1
    wb.save(path)


def by_hand(path, rows_xml, shared):
    """A two-sheet workbook written part by part (openpyxl would store the long
    texts inline, once per cell): the header row, then rows_xml, on the second
    sheet; shared is the table of shared texts after the eleven headers."""
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    texts = HEADER + shared
    header = "".join('<c r="%s1" t="s"><v>%d</v></c>' % (chr(ord("A") + i), i)
                     for i in range(len(HEADER)))
    parts = {
        "[Content_Types].xml":
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/></Types>',
        "_rels/.rels":
            '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
            'Target="xl/workbook.xml"/></Relationships>' % (pkg, rel),
        "xl/workbook.xml":
            '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Sumar" sheetId="1" r:id="rId1"/>'
            '<sheet name="Incasari" sheetId="2" r:id="rId2"/></sheets></workbook>' % (main, rel),
        "xl/_rels/workbook.xml.rels":
            '<Relationships xmlns="%s">'
            '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/>'
            '<Relationship Id="rId3" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
            '</Relationships>' % (pkg, rel, rel, rel),
        "xl/worksheets/sheet1.xml": '<worksheet xmlns="%s"><sheetData/></worksheet>' % main,
        "xl/worksheets/sheet2.xml":
            '<worksheet xmlns="%s"><sheetData><row r="1">%s</row>%s</sheetData></worksheet>'
            % (main, header, rows_xml),
        "xl/sharedStrings.xml":
            '<sst xmlns="%s">%s</sst>' % (main, "".join("<si><t>%s</t></si>" % t for t in texts)),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode())


def far_cell(path):
    """A report of about 1 KB whose only cell besides the header is at
    XFD1048576: it stores 1,048,575 data rows, an upload of some 267 MB."""
    by_hand(path, '<row r="1048576"><c r="XFD1048576" t="s"><v>11</v></c></row>', ["x"])


def one_long_text(path, rows):
    """Rows whose eleven cells all show one shared text of 32,767 characters:
    a workbook of about 110 KB whose upload would be rows x 360 KB."""
    text = ("Strada Lunga " * 2600)[:32767]
    cells = '<c t="s"><v>11</v></c>' * 11  # a cell without r follows the one before
    rows_xml = "".join('<row r="%d">%s</row>' % (r, cells) for r in range(2, rows + 2))
    by_hand(path, rows_xml, [text])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    report(os.path.join(out, "Sameday iunie.xlsx"))
    shutil.copyfile(os.path.join(out, "Sameday iunie.xlsx"), os.path.join(out, "INCASARI.XLSX"))
    shutil.copyfile(os.path.join(out, "Sameday iunie.xlsx"), os.path.join(out, "incasari.xls"))
    shutil.copyfile(os.path.join(out, "Sameday iunie.xlsx"),
                    os.path.join(out, "incasari.xlsx.bak"))
    header_only(os.path.join(out, "header-only.xlsx"))
    bad_header(os.path.join(out, "nr-awb.xlsx"), 0, "Nr. AWB")
    bad_header(os.path.join(out, "awb-space.xlsx"), 0, "AWB ")
    bad_header(os.path.join(out, "data-awb.xlsx"), 8, "Data AWB")
    one_sheet(os.path.join(out, "one-sheet.xlsx"))
    collections_on_first_sheet(os.path.join(out, "first-sheet.xlsx"))
    chart_sheet_first(os.path.join(out, "chart-sheet-first.xlsx"))
    hidden_first(os.path.join(out, "hidden-first.xlsx"))
    # Reports too large for one call of the database, in small files.
    far_cell(os.path.join(out, "far-cell.xlsx"))
    one_long_text(os.path.join(out, "one-long-text.xlsx"), 8000)
    # Not a workbook at all, and a workbook cut off half-way.
    with open(os.path.join(out, "not-a-zip.xlsx"), "wb") as f:
        f.write(b"AWB;Nume destinatar\n1EMGLN000000001;Ana\n")
    with open(os.path.join(out, "Sameday iunie.xlsx"), "rb") as f:
        whole = f.read()
    with open(os.path.join(out, "truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    with open(os.path.join(out, "stamp"), "w") as f:
        f.write("fixtures\n")


if __name__ == "__main__":
    main()
