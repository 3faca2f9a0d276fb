/*
 * Turns sheet rows and the ticked-id text into the values the export reads. read_rows walks the
 * used rows, pads each to five text cells and drops those with an empty column A. read_row_map
 * builds on read_rows and keys each row by its stripped id, so a later duplicate replaces an
 * earlier one. build_export_list keeps each id at its first place and logs later repeats. The
 * predicates and reason texts classify and describe the rows an export leaves out.
 */
#include "word_export/export_rows.h"

#include <QSet>

#include "platform/log.h"
#include "platform/xlsx/workbook.h"

namespace word_export {

bool is_checked(const ExportCheckboxState& state, const QString& key) {
    auto it = state.find(key);
    return it != state.end() && it->second;
}

namespace {
SheetRow5 row_of(const xlsx::Sheet& sheet, int r) {
    std::vector<xlsx::CellValue> v = sheet.row(r, 5);
    // The row may come back with fewer than five cells; resizing pads it with default cells so the
    // five indexes below stay in range.
    v.resize(5);
    return {v[0].to_text(), v[1].to_text(), v[2].to_text(), v[3].to_text(), v[4].to_text()};
}
}  // namespace

std::vector<SheetRow5> read_rows(const xlsx::Sheet& sheet) {
    std::vector<SheetRow5> rows;
    for (int r : sheet.used_rows()) {
        SheetRow5 row = row_of(sheet, r);
        // Only an empty A drops the row: an A of blanks alone is kept here and becomes the key ""
        // in read_row_map after trimming.
        if (row.a.isEmpty()) continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

RowMap read_row_map(const xlsx::Sheet& sheet) {
    RowMap map;
    for (SheetRow5& row : read_rows(sheet)) {
        const QString key = row.a.trimmed();
        map[key] = std::move(row);
    }
    return map;
}

QStringList build_export_list(const QString& ticked_ids, logging::Logger& log) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& raw : ticked_ids.split(u'\n')) {
        const QString id = raw.trimmed();
        if (id.isEmpty()) continue;
        // A repeat keeps its first place in the list; the later occurrence is only logged, not
        // moved.
        if (seen.contains(id)) {
            log.info(QStringLiteral("●[오류] 지문번호 중복: ") + id + QStringLiteral("\n첫 번째 지문만 추출됩니다."));
            continue;
        }
        seen.insert(id);
        out << id;
    }
    return out;
}

namespace export_reasons {
QString missing_in_sheet() { return QStringLiteral("지문이 해당 유형에 존재하지 않음"); }
QString not_made(const QString& c) {
    // An empty question text gets the fixed wording after the prefix, giving "문제 미출제: 문제 미출제".
    return QStringLiteral("문제 미출제: ") + (c.isEmpty() ? QStringLiteral("문제 미출제") : c);
}
QString made_with_error(const QString& c) { return QStringLiteral("출제 오류: ") + c; }
QString duplicate_id() {
    return QStringLiteral("중복 지문 ID (엑셀에서 같은 지문번호가 2번 이상 나타남, 마지막 것만 처리됨)");
}
QString malformed_key() { return QStringLiteral("지문 ID 형식 오류 (' // ' 구분자 없음)"); }
QString no_editing_function(const QString& name) { return QStringLiteral("처리 함수 없음: ") + name; }
}  // namespace export_reasons

bool is_unmade_question(const QString& c) {
    return c.isEmpty() || c == u"연결어 없음" || c == u"문제 미출제 (문장 수 부족)";
}

bool is_failed_question(const QString& c, bool rewrite_counts) {
    // With rewrite_counts false, a "재출제 중..." text is not counted as failed; only an "Error"
    // prefix is.
    return c.startsWith(QStringLiteral("Error")) || (rewrite_counts && c.startsWith(QStringLiteral("재출제 중...")));
}

}  // namespace word_export
