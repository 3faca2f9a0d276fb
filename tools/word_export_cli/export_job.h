// One export described as JSON, for the command-line harness and the benchmark:
//   {"workbook": path, "output": path, "ids": ["23-03-고2-18", ...] (or one text, one id a
//    line), "state": {"빈칸추론_Normal": true, ...}, "rows_order": ["빈칸추론", ...],
//    "base_path": program folder (assets), "sheet_name": "",
//    "options": {word_export::LayoutOptions fields by name (layout_options_from_json):
//                "two_column": 1, "border_flag": 0, "book_cover_path": ..., "size_text": 9, ...;
//                "font": one family for the four text kinds; "applyoption_var": "1"; "base_url"}}
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "word_export/converter.h"

namespace export_job {

// The job's layout (a bad value throws word_export::LayoutValueError) and what the converter
// takes of the program: the base path, "옵션 적용" and the server address.
word_export::LayoutOptions layout_options(const nlohmann::json& job);
word_export::ExportContext export_context(const nlohmann::json& job);

struct Outcome {
    bool saved = false;
    std::vector<word_export::ExportWarning> warnings;
};
// Runs the export on the UI thread of the caller; exceptions reach the caller.
Outcome run(const nlohmann::json& job);
// {"saved": bool, "warnings": [{"sheet", "passage_id", "reason"}]}
nlohmann::json to_json(const Outcome& o);

}  // namespace export_job
