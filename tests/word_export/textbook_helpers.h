// A python-docx reader of the tables, pictures and code blocks the textbook blocks write.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace textbook_test {

// {"body": [{"kind": "p", "style", "text", "ind", "line", "before", "after",
//            "runs": [[text, bold, italic, underline, size, ascii font, colour]],
//            "pictures": [[cx, cy]], "breaks": n, "page_breaks": n,
//            "sect": section start of a paragraph that ends a section or null, "jc", "shd": [run fill], "tabs": [[position, alignment]]}
//          | {"kind": "tbl", "grid": [w], "fixed": bool, "style": table style or null,
//             "rows": [[{"text", "width", "borders": {edge: [val, sz, space, color]},
//                        "mar": {edge: w}, "paras": [paragraph as above]}]]}]}
nlohmann::json read_blocks(const QString& path);

}  // namespace textbook_test
