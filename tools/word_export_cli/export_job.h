// One export described as JSON, for the command-line harness and the benchmark:
//   {"workbook": path, "output": path, "ids": ["23-03-고2-18", ...] (or one text, one id a
//    line), "state": {"빈칸추론_Normal": true, ...}, "rows_order": ["빈칸추론", ...],
//    "base_path": program folder (assets), "sheet_name": "",
//    "options": {ExportLayoutOptions fields by name: "two_column": 1, "border_flag": 0,
//                "applyoption_var": "1", "book_cover_path": ..., "size_text": 9, ...}}
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "word_export/converter.h"

namespace export_job {

// Throws std::invalid_argument for a job without workbook or output.
word_export::ExportLayoutOptions layout_options(const nlohmann::json& job);

struct Outcome {
    bool saved = false;
    std::vector<word_export::ExportWarning> warnings;
};
// Runs the export on the UI thread of the caller; exceptions reach the caller.
Outcome run(const nlohmann::json& job);
// {"saved": bool, "warnings": [{"sheet", "passage_id", "reason"}]}
nlohmann::json to_json(const Outcome& o);

}  // namespace export_job
