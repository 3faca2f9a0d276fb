// The HWPX export on any texts of a workbook: the first byte picks the sheet (a question
// type and level, a same-form, mock-exam or past-exam sheet), the rest is split at NUL
// bytes into the passage id, the passage, the question, the answer and the explanation. The
// texts go into a workbook, the exporter writes its package from our template, and the
// package reads back: every part there, the section XML well formed.
#include <QDir>
#include <QStringList>
#include <cstdlib>
#include <pugixml.hpp>

#include "core/type_tables.h"
#include "export_window/hwpx_exporter.h"
#include "fuzz_common.h"
#include "platform/hwpx/package.h"
#include "platform/ooxml/package.h"
#include "platform/xlsx/workbook.h"

namespace {

// The sheets an export reads, with the key of their box in the export selection.
struct Pick {
    QString sheet, key;
};
const std::vector<Pick>& picks() {
    static const std::vector<Pick> out = [] {
        std::vector<Pick> v;
        for (const QString& k : tables::문제_type_level_keys()) v.push_back({k, k});
        for (const QString& k : tables::자료_type_level_keys()) v.push_back({k, k});
        v.push_back({QStringLiteral("동형문제 1회"), QStringLiteral("동형문제 1회")});
        v.push_back({QStringLiteral("실전모의고사 1회"), QStringLiteral("실전모의고사 1회")});
        v.push_back({QStringLiteral("기출문제세트1"), QStringLiteral("기출문제세트1")});
        return v;
    }();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 20000) return 0;
    fuzz::ensure_core_app();
    const Pick& pick = picks()[data[0] % picks().size()];
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1)).split('\0');
    auto field = [&](int i) { return i < parts.size() ? QString::fromUtf8(parts[i]) : QString(); };
    QString id = field(0).trimmed();
    if (id.isEmpty()) id = QStringLiteral("P1");
    const bool mock = pick.sheet.startsWith(QStringLiteral("실전모의고사")) || pick.sheet.startsWith(QStringLiteral("기출문제세트"));
    const QString row_key = mock ? id + QStringLiteral(" // 빈칸추론_Normal") : id;

    const QString workbook = fuzz::scratch_file("export.xlsx");
    try {
        auto wb = xlsx::Workbook::create(QStringLiteral("대기열"));
        wb->sheet(QStringLiteral("대기열")).set_text(1, 1, id);
        wb->sheet(QStringLiteral("대기열")).set_text(1, 2, field(1));
        xlsx::Sheet& sheet = wb->append_sheet(pick.sheet);
        sheet.set_text(1, 1, row_key);
        for (int c = 2; c <= 5; ++c) sheet.set_text(1, c, field(c - 1));
        wb->save_as(workbook);
    } catch (const xlsx::Error&) {
        return 0;  // texts a cell cannot hold never reach an export
    }

    static const QString template_path = QStringLiteral(TOLVEX_HWPX_TEMPLATE);
    const QString out = fuzz::scratch_file("out.hwpx");
    export_window::ExcelToHwpxExporter exporter(template_path);
    export_window::ExcelToHwpxExporter::SheetLists lists;
    if (pick.sheet.startsWith(QStringLiteral("동형문제"))) lists.copyquestion_rows << pick.sheet;
    if (pick.sheet.startsWith(QStringLiteral("실전모의고사"))) lists.mock_test_rows << pick.sheet;
    if (pick.sheet.startsWith(QStringLiteral("기출문제세트"))) lists.past_test_rows << pick.sheet;
    QString bare = pick.sheet;
    bare.remove(QStringLiteral("_Normal")).remove(QStringLiteral("_Hard"));
    try {
        exporter.export_to(workbook, out, {id}, {bare}, {{pick.key, true}}, lists);
    } catch (const export_window::HwpxExportError&) {
        return 0;
    }
    const std::vector<hwpx::Entry> entries = hwpx::read_entries(out);
    if (entries.empty() || entries.front().name != hwpx::kMimetypeEntry) std::abort();
    for (const hwpx::Entry& e : entries) {
        if (!e.name.ends_with(".xml")) continue;
        pugi::xml_document doc;
        if (!doc.load_buffer(e.data.data(), e.data.size())) std::abort();
    }
    return 0;
}
