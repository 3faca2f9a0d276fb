# The anchor of docx_bench: python-docx builds and saves the same document as the
# benchmark (2,000 paragraphs of two formatted runs, 50 tables of 4 x 4 cells with borders
# and margins). Prints the seconds of build and save (after the imports).
import sys
import time

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from docx.shared import Pt

FONT = "나눔고딕"


def set_fonts(run):
    run.font.name = FONT
    run._element.get_or_add_rPr().get_or_add_rFonts().set(qn("w:eastAsia"), FONT)


def cell_format(cell):
    tc_pr = cell._tc.get_or_add_tcPr()
    borders = OxmlElement("w:tcBorders")
    for edge in ("top", "left", "bottom", "right"):
        e = OxmlElement("w:" + edge)
        e.set(qn("w:val"), "single")
        e.set(qn("w:sz"), "5")
        e.set(qn("w:space"), "0")
        e.set(qn("w:color"), "000000")
        borders.append(e)
    tc_pr.append(borders)
    mar = OxmlElement("w:tcMar")
    for edge in ("top", "left", "bottom", "right"):
        e = OxmlElement("w:" + edge)
        e.set(qn("w:w"), "100")
        e.set(qn("w:type"), "dxa")
        mar.append(e)
    tc_pr.append(mar)


def build(path):
    d = docx.Document()
    for i in range(2000):
        p = d.add_paragraph()
        p.paragraph_format.line_spacing = 1.2
        r = p.add_run("%d. 다음 글의 주제로 가장 적절한 것은? " % (i + 1))
        set_fonts(r)
        r.font.size = Pt(10)
        r.bold = True
        r.underline = True
        r = p.add_run("The passage explains why language learners remember words better in context.")
        set_fonts(r)
        r.font.size = Pt(10)
        r.bold = False
        r.underline = False
        if i % 40 == 39:
            t = d.add_table(rows=4, cols=4)
            t.autofit = False
            for row_index, row in enumerate(t.rows):
                for col_index, cell in enumerate(row.cells):
                    cell.text = "%d-%d" % (row_index, col_index)
                    cell_format(cell)
    d.save(path)


if __name__ == "__main__":
    start = time.perf_counter()
    build(sys.argv[1])
    print("%.6f" % (time.perf_counter() - start))
