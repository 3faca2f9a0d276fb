/*
 * Reads a saved .docx back through an embedded python-docx script and parses the script's JSON
 * output into the block list the textbook tests compare against. The script walks the body's
 * direct children in order. Each paragraph becomes its style, text, indent, spacing, runs,
 * pictures, breaks, section start, alignment, run shading and tab stops. Each table becomes its
 * grid widths, fixed layout flag, style and rows of cells, each cell holding its text, width,
 * borders in document order, margins and paragraphs. Only paragraphs directly inside a cell are
 * read, so a table nested in a cell does not appear.
 */
#include "textbook_helpers.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace textbook_test {

// The document path goes to the script as its first argument. A run's bold and italic read false
// when unset, and its size, font and colour read null when absent. A section-ending paragraph
// whose section has no type element reports "nextPage".
nlohmann::json read_blocks(const QString& path) {
    auto r = testing_support::run_python(QString::fromUtf8(R"PY(
import json, sys
import docx, docx.table, docx.text.paragraph
from docx.oxml.ns import qn

W = lambda n: qn("w:" + n)

def attr(el, name):
    return el.get(W(name)) if el is not None else None

def para(p, d):
    P = docx.text.paragraph.Paragraph(p, d)
    ppr = p.find(W("pPr"))
    sp = ppr.find(W("spacing")) if ppr is not None else None
    ind = ppr.find(W("ind")) if ppr is not None else None
    runs = []
    for r in P.runs:
        f = r._r.rPr.find(W("rFonts")) if r._r.rPr is not None else None
        runs.append([r.text, bool(r.bold), bool(r.italic), r.underline is not None and r.underline is not False,
                     r.font.size.pt if r.font.size is not None else None, attr(f, "ascii"),
                     str(r.font.color.rgb) if r.font.color.type is not None else None])
    return {"kind": "p", "style": P.style.name, "text": P.text, "ind": attr(ind, "left"),
            "line": attr(sp, "line"), "before": attr(sp, "before"), "after": attr(sp, "after"), "runs": runs,
            "pictures": [[int(e.get("cx")), int(e.get("cy"))] for e in p.iter(qn("wp:extent"))],
            "breaks": len(list(p.iter(W("br")))),
            "page_breaks": len([b for b in p.iter(W("br")) if b.get(W("type")) == "page"]),
            "sect": attr(ppr.find(W("sectPr")).find(W("type")), "val") or "nextPage"
                    if ppr is not None and ppr.find(W("sectPr")) is not None else None,
            "jc": attr(ppr.find(W("jc")), "val") if ppr is not None else None,
            "shd": [attr(r._r.rPr.find(W("shd")), "fill") if r._r.rPr is not None else None for r in P.runs],
            "tabs": [[t.position.twips, str(t.alignment).split(".")[-1].split(" ")[0]] for t in P.paragraph_format.tab_stops]}

def cell(tc, d):
    c = docx.table._Cell(tc, None)
    pr = tc.find(W("tcPr"))
    b = pr.find(W("tcBorders")) if pr is not None else None
    m = pr.find(W("tcMar")) if pr is not None else None
    return {"text": c.text, "width": c.width.twips if c.width is not None else None,
            "borders": {e.tag.split("}")[1]: [attr(e, "val"), attr(e, "sz"), attr(e, "space"), attr(e, "color")]
                        for e in b} if b is not None else {},
            "border_order": [e.tag.split("}")[1] for e in b] if b is not None else [],
            "mar": {e.tag.split("}")[1]: [attr(e, "w"), attr(e, "type")] for e in m} if m is not None else {},
            "paras": [para(p, d) for p in tc.iterchildren(W("p"))]}

d = docx.Document(sys.argv[1])
body = []
for ch in d.element.body.iterchildren():
    if ch.tag == W("p"):
        body.append(para(ch, d))
    elif ch.tag == W("tbl"):
        t = docx.table.Table(ch, d)
        st = ch.tblPr.find(W("tblStyle"))
        body.append({"kind": "tbl", "grid": [int(g.get(W("w"))) for g in ch.tblGrid.iter(W("gridCol"))],
                     "fixed": attr(ch.tblPr.find(W("tblLayout")), "type") == "fixed",
                     "style": attr(st, "val"),
                     "rows": [[cell(tc, d) for tc in tr.iterchildren(W("tc"))] for tr in ch.iterchildren(W("tr"))]})
print(json.dumps({"body": body}, ensure_ascii=False))
)PY"),
                                         {path});
    // A failing script reports its stderr here and returns an empty value, so empty output is
    // never handed to the parser.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    if (r.exit_code != 0) return {};
    // The script dumps with ensure_ascii off, so Korean text arrives as UTF-8 and is parsed
    // directly from the standard output.
    return nlohmann::json::parse(r.out.toStdString());
}

}  // namespace textbook_test
