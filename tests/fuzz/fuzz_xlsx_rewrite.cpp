// The rewriting roads on any cell texts: the tools' row sort and the merger rewrite a
// workbook, and every value the reader read before reads back the same after (rows compared
// as a set: the sort reorders them). The input is a whole workbook (it begins "PK"), or
// its first byte picks a sheet or the shared strings of the tests' small workbook and the
// rest replaces that part's XML: texts with escapes, CDATA, comments, encodings.
#include <QFile>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "fuzz_common.h"
#include "fuzz_xlsx_exercise.h"
#include "library/workbook_tools.h"
#include "platform/ooxml/package.h"

namespace {

constexpr std::array<const char*, 3> kParts = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                               "xl/worksheets/sheet2.xml"};

// Each sheet's rows as the reader reads them: a row is its cells holding a text (column,
// type, text), in column order; the rows sorted, empty ones left out.
using Row = std::vector<std::tuple<int, int, QString>>;
using Values = std::map<QString, std::vector<Row>>;

Values values_of(const QString& path) {
    Values out;
    auto wb = xlsx::Workbook::open(path, {.read_only = true});
    for (const QString& name : wb->sheet_names()) {
        std::vector<Row>& rows = out[name];
        for (const sheet_rewrite::Row& r : sheet_rewrite::read_rows(wb->sheet(name))) {
            Row row;
            for (const xlsx::StoredCell& c : r.cells()) {
                const xlsx::CellValue v = c.value.value();
                if (!v.to_text().isEmpty()) row.emplace_back(c.column, static_cast<int>(v.type), v.to_text());
            }
            if (!row.empty()) rows.push_back(std::move(row));
        }
        std::sort(rows.begin(), rows.end());
    }
    return out;
}

void expect_same(const Values& before, const QString& written, const char* road) {
    Values after;
    try {
        after = values_of(written);
    } catch (const xlsx::Error& e) {
        std::fprintf(stderr, "%s wrote a workbook that does not read: %s\n", road, e.what());
        std::abort();
    }
    if (after == before) return;
    for (const auto& [sheet, rows] : before) {
        const auto it = after.find(sheet);
        if (it == after.end()) {
            std::fprintf(stderr, "%s lost sheet %s\n", road, sheet.toUtf8().constData());
            continue;
        }
        for (size_t i = 0; i < std::max(rows.size(), it->second.size()); ++i) {
            const Row was = i < rows.size() ? rows[i] : Row(), now = i < it->second.size() ? it->second[i] : Row();
            if (was == now) continue;
            for (const auto& [c, t, text] : was) std::fprintf(stderr, "  was %d %d [%s]\n", c, t, text.toUtf8().toHex().constData());
            for (const auto& [c, t, text] : now) std::fprintf(stderr, "  now %d %d [%s]\n", c, t, text.toUtf8().toHex().constData());
            break;
        }
    }
    std::fprintf(stderr, "%s changed a value\n", road);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::ensure_core_app();
    const QString in = fuzz::scratch_file("rewrite-in.xlsx");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        if (bytes.startsWith("PK")) {
            fuzz::write_file(in, bytes);
        } else {
            auto package = ooxml::Package::open(fuzz::template_copy());
            package->set(kParts[data[0] % kParts.size()], bytes.mid(1).toStdString());
            package->save_as(in);
        }
    } catch (const ooxml::Error&) {
        return 0;
    }
    Values before;
    try {
        before = values_of(in);
    } catch (const xlsx::Error&) {
        return 0;  // not a workbook we read: the other targets cover that
    }
    const QString sorted = fuzz::scratch_file("rewrite-sorted.xlsx"), merged = fuzz::scratch_file("rewrite-merged.xlsx");
    QFile::remove(sorted);
    if (!QFile::copy(in, sorted)) std::abort();
    try {
        workbook_tools::sort_all_sheets(sorted, false, SavedInto::not_open());
        expect_same(before, sorted, "the row sort");
    } catch (const std::exception&) {
        // refused (a text longer than a cell, a sheet that cannot be written): nothing to compare
    }
    try {
        workbook_tools::merge_excel_files({in}, merged, {}, SavedInto::not_open());
        expect_same(before, merged, "the merger");
    } catch (const std::exception&) {
    }
    return 0;
}
