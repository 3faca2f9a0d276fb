// Shared pieces of the converter's tests: the required options, a fake passage list and a
// python-docx reader of what the converter wrote (styles, paragraphs, runs, borders,
// sections and footers as their XML holds them).
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include "word_export/converter.h"

namespace converter_test {

class FakePassages : public word_export::PassageIdSource {
public:
    QString ids;
    QString get() const override { return ids; }
};

// What a test hands the converter: its layout and the running program's values in one record.
struct ConverterOptions : word_export::LayoutOptions, word_export::ExportContext {};

// The start layout with no cover texts (a cover keeps its placeholders), under `base_path`.
ConverterOptions required_options(const QString& base_path);

// What python-docx reads of the document:
//   {"styles": {name: {"base", "fonts": [ascii, hAnsi, eastAsia], "sz", "color", "bold",
//               "line", "line_rule", "jc", "before", "after"}},
//    "body": [{"style", "text", "runs": [[text, bold, italic, underline, underline colour]],
//              "borders": [[side, val, sz, space, color]], "ind": [left, right],
//              "spacing": [before, after], "page_break": bool, "sect": bool}],
//    "cells": [[paragraphs as in body]] (every table cell, in order),
//    "sections": [{"pg": [w, h], "mar": [top, bottom, left, right], "cols": [num, sep, space],
//                  "footer_own": bool, "footer": [{"jc", "fields": [instr], "sizes": [sz]}]}],
//    "mirror": number of w:mirrorMargins}
nlohmann::json read_docx(const QString& path);

}  // namespace converter_test
