/*
 * Helpers for the converter tests. required_options builds a layout with the cover texts cleared.
 * read_docx runs an embedded python-docx script on a saved document through run_python, passing
 * the path as the script's only argument. The script prints one JSON object on stdout, which is
 * parsed here into the shape the header describes.
 */
#include "converter_helpers.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace converter_test {

// The three cover texts become null QStrings; every other field keeps the defaults of
// LayoutOptions and ExportContext.
ConverterOptions required_options(const QString& base_path) {
    ConverterOptions o;
    o.base_path = base_path;
    o.text_school_grade = o.text_exam_type = o.text_week = QString();
    return o;
}

// Only top-level w:p elements go into body, so paragraphs inside tables appear only under cells,
// one list per w:tc in document order. The on helper gives None when an element is absent, and
// true unless its val is 0, false or off, so an unset bold reads as null. A section's footer is
// read only when it does not link to the previous one.
nlohmann::json read_docx(const QString& path) {
    auto r = testing_support::run_python(QString::fromUtf8(R"PY(
import json, sys
import docx
import docx.text.paragraph
from docx.oxml.ns import qn

W = lambda n: qn("w:" + n)

def attr(el, name):
    return el.get(W(name)) if el is not None else None

def on(el):
    if el is None:
        return None
    v = el.get(W("val"))
    return v not in ("0", "false", "off")

def para(p, d):
    P = docx.text.paragraph.Paragraph(p, d)
    ppr = p.find(W("pPr"))
    bdr = ppr.find(W("pBdr")) if ppr is not None else None
    ind = ppr.find(W("ind")) if ppr is not None else None
    sp = ppr.find(W("spacing")) if ppr is not None else None
    runs = []
    for r in P.runs:
        rpr = r._r.rPr
        u = rpr.find(W("u")) if rpr is not None else None
        runs.append([r.text, bool(r.bold), bool(r.italic), attr(u, "val"), attr(u, "color")])
    return {
        "style": P.style.name if P.style is not None else None,
        "text": P.text,
        "runs": runs,
        "borders": [[c.tag.split("}")[1], attr(c, "val"), attr(c, "sz"), attr(c, "space"), attr(c, "color")]
                    for c in bdr] if bdr is not None else [],
        "ind": [attr(ind, "left"), attr(ind, "right")],
        "spacing": [attr(sp, "before"), attr(sp, "after")],
        "page_break": any(br.get(W("type")) == "page" for br in p.iter(W("br"))),
        "sect": ppr is not None and ppr.find(W("sectPr")) is not None,
    }

d = docx.Document(sys.argv[1])
styles = {}
for st in d.styles:
    s = st.element
    rpr = s.find(W("rPr"))
    ppr = s.find(W("pPr"))
    g = lambda parent, n: parent.find(W(n)) if parent is not None else None
    f = g(rpr, "rFonts")
    sp = g(ppr, "spacing")
    base = getattr(st, "base_style", None)
    styles[st.name] = {
        "base": base.name if base is not None else None,
        "fonts": [attr(f, "ascii"), attr(f, "hAnsi"), attr(f, "eastAsia")],
        "sz": attr(g(rpr, "sz"), "val"),
        "color": attr(g(rpr, "color"), "val"),
        "bold": on(g(rpr, "b")),
        "line": attr(sp, "line"), "line_rule": attr(sp, "lineRule"),
        "before": attr(sp, "before"), "after": attr(sp, "after"),
        "jc": attr(g(ppr, "jc"), "val"),
    }
body = [para(p, d) for p in d.element.body.iterchildren() if p.tag == W("p")]
cells = [[para(p, d) for p in tc.iterchildren() if p.tag == W("p")] for tc in d.element.body.iter(W("tc"))]
sections = []
for s in d.sections:
    x = s._sectPr
    pg, mar, cols = x.find(W("pgSz")), x.find(W("pgMar")), x.find(W("cols"))
    footer = []
    if not s.footer.is_linked_to_previous:
        for fp in s.footer._element.findall(W("p")):
            ppr = fp.find(W("pPr"))
            footer.append({
                "jc": attr(ppr.find(W("jc")) if ppr is not None else None, "val"),
                "fields": [f.get(W("instr")) for f in fp.iter(W("fldSimple"))],
                "sizes": [z.get(W("val")) for z in fp.iter(W("sz"))],
            })
    sections.append({
        "pg": [attr(pg, "w"), attr(pg, "h")],
        "mar": [attr(mar, "top"), attr(mar, "bottom"), attr(mar, "left"), attr(mar, "right")],
        "cols": [attr(cols, "num"), attr(cols, "sep"), attr(cols, "space")],
        "footer_own": not s.footer.is_linked_to_previous,
        "footer": footer,
    })
mirror = len(d.settings.element.findall(W("mirrorMargins")))
print(json.dumps({"styles": styles, "body": body, "cells": cells, "sections": sections, "mirror": mirror},
                 ensure_ascii=False))
)PY"),
                                         {path});
    // If the script fails, its stderr goes into the failure message and an empty value is returned
    // instead of parsing the output.
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    if (r.exit_code != 0) return {};
    return nlohmann::json::parse(r.out.toStdString());
}

}  // namespace converter_test
