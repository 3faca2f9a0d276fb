/*
 * Implements the workbook tools on xlsx::Workbook. Sheet ordering rests on sheet_sort_key, which
 * both the sheet-order tool and the merger use. Row ordering rests on id_key and compare_ids,
 * which sort_rows_by_queue reuses for its unmatched rows. Each writing function reads rows with
 * read_rows and builds a new Rows vector. It writes that vector back with rewrite_sheet or
 * write_rows, then saves once. xlsx exceptions propagate as they are, except in the merger, which
 * wraps them in ToolError naming the failed step.
 */
#include "library/workbook_tools.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <set>

#include "platform/ooxml/package.h"

namespace workbook_tools {

namespace {

// Opens without the read_only option that the merger and the queue loader pass.
std::unique_ptr<xlsx::Workbook> open_writable(const QString& path) { return xlsx::Workbook::open(path); }

// A missing cell reads as an empty string, so short rows are never indexed out of range.
QString text_of(const Row& row, size_t column) { return column < row.size() ? row[column].to_text() : QString(); }

// Column A's value as compared by the row sorter: empty, a number or a text.
struct IdKey {
    // The numeric order of kind is the order between kinds for compare_ids: numbers come before
    // texts. Empty keys are handled by the callers before compare_ids is reached.
    int kind = 2;  // 0 number, 1 text, 2 empty
    double number = 0;
    QString text;
};
IdKey id_key(const Row& row) {
    IdKey k;
    if (row.empty()) return k;
    const xlsx::CellValue v = row[0];
    // A cell whose text is empty also counts as empty, even when its value is not.
    if (v.is_empty() || v.to_text().isEmpty()) return k;
    if (v.type == xlsx::CellValue::Type::Number) {
        k.kind = 0;
        k.number = v.number;
    } else {
        k.kind = 1;
        k.text = v.to_text();
    }
    return k;
}
// -1, 0, 1 between two non-empty keys
int compare_ids(const IdKey& a, const IdKey& b) {
    // Keys of different kinds compare by kind alone, so any number precedes any text, e.g. 7
    // before "3a".
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    // Numbers compare numerically, so 9 precedes 10, where a text comparison would put "10" first.
    if (a.kind == 0) return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    // QString::compare is case-sensitive and compares UTF-16 code units, not by locale.
    const int c = a.text.compare(b.text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

QString failure_text(const std::exception& e) {
    if (const auto* x = dynamic_cast<const xlsx::Error*>(&e)) return x->message();
    if (const auto* t = dynamic_cast<const ToolError*>(&e)) return t->text();
    // ToolError's what() holds UTF-8 from toStdString, so fromUtf8 gives back the original text.
    return QString::fromUtf8(e.what());
}

// ---- the canonical order -----------------------------------------------------------------

bool SheetSortKey::operator<(const SheetSortKey& o) const {
    // Keys compare by position first, then tag, then full name. With order [A, B]: A, then
    // B_Normal, then B_Hard, then B, then unlisted names by name.
    if (position != o.position) return position < o.position;
    if (tag != o.tag) return tag < o.tag;
    return name < o.name;
}

SheetSortKey sheet_sort_key(const QString& sheet_name, const QStringList& order) {
    SheetSortKey k;
    QString bare = sheet_name;
    // Both suffixes are removed wherever they occur, so "B_Normal" and "B_Hard" share the position
    // of "B".
    bare.remove(QStringLiteral("_Normal"));
    bare.remove(QStringLiteral("_Hard"));
    const int at = order.indexOf(bare);
    // Every unlisted kind gets position order.size(), which places it after all listed kinds;
    // among themselves they sort by tag and then name.
    k.position = at < 0 ? static_cast<int>(order.size()) : at;
    // "_Normal" is tested first, so a name that contains both suffixes gets tag 0.
    k.tag = sheet_name.contains(QStringLiteral("_Normal")) ? 0 : (sheet_name.contains(QStringLiteral("_Hard")) ? 1 : 2);
    k.name = sheet_name;
    return k;
}

QStringList sort_sheet_names(QStringList names, const QStringList& order) {
    // Keys are recomputed on each comparison. They tie only on identical names, whose input order
    // stable_sort keeps.
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return sheet_sort_key(a, order) < sheet_sort_key(b, order);
    });
    return names;
}

// ---- row sorter --------------------------------------------------------------------------------

Rows sort_rows_by_id(Rows rows, bool descending) {
    // Keys are computed once per row and only indices are sorted, so each row is moved exactly
    // once, at the end.
    std::vector<IdKey> keys;
    keys.reserve(rows.size());
    for (const Row& r : rows) keys.push_back(id_key(r));
    std::vector<size_t> idx(rows.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        const IdKey& ka = keys[a];
        const IdKey& kb = keys[b];
        // When exactly one key is empty, a sorts first only if b is the empty one. This test comes
        // before the direction is applied, so empties stay last when descending too. For example,
        // A values 3, empty, 5 sorted descending give 5, 3, empty.
        if ((ka.kind == 2) != (kb.kind == 2)) return kb.kind == 2;  // empty last both ways
        // Two empty keys are equal, so stable_sort keeps their original order.
        if (ka.kind == 2) return false;
        const int c = compare_ids(ka, kb);
        // Descending flips the comparison rather than reversing the result, so equal ids still
        // keep their input order.
        return descending ? c > 0 : c < 0;
    });
    Rows out;
    out.reserve(rows.size());
    for (size_t i : idx) out.push_back(std::move(rows[i]));
    return out;
}

Rows sort_rows_by_queue(Rows rows, const QStringList& queue) {
    QHash<QString, int> position;
    // Empty queue entries are skipped, so the map never holds an empty key.
    for (int i = 0; i < queue.size(); ++i)
        if (!queue[i].isEmpty()) position.insert(queue[i], i);  // the last occurrence wins
    Rows matched, others;
    std::vector<std::pair<int, size_t>> order;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString a = text_of(rows[i], 0);
        auto it = position.constFind(a);
        // A matched row records its queue position together with its index in matched, so the
        // pairs can be sorted without moving rows.
        if (!a.isEmpty() && it != position.constEnd()) {
            order.emplace_back(*it, matched.size());
            matched.push_back(std::move(rows[i]));
        } else {
            others.push_back(std::move(rows[i]));
        }
    }
    // Sorting is by queue position only, so rows with the same id keep their sheet order. For
    // example, queue [x, y, x] gives x position 2 and y position 1, so y rows come before x rows.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Rows out;
    out.reserve(matched.size() + others.size());
    for (const auto& [pos, i] : order) out.push_back(std::move(matched[i]));
    // Unmatched rows, including those with an empty A, follow in ascending order, and
    // sort_rows_by_id puts empty A last.
    for (Row& r : sort_rows_by_id(std::move(others), false)) out.push_back(std::move(r));
    return out;
}

bool sort_current_sheet(const QString& path, const QString& sheet_name, bool descending, const SavedInto& saved) {
    auto wb = open_writable(path);
    Rows rows = read_rows(wb->sheet(sheet_name));
    // A sheet without rows returns false before anything is rewritten or saved.
    if (rows.empty()) return false;
    rewrite_sheet(*wb, sheet_name, sort_rows_by_id(std::move(rows), descending));
    saved(wb->save());
    return true;
}

void sort_all_sheets(const QString& path, bool descending, const SavedInto& saved) {
    auto wb = open_writable(path);
    for (const QString& name : wb->sheet_names()) {
        Rows rows = read_rows(wb->sheet(name));
        // Empty sheets are skipped. The save and the saved call happen only when wb->modified()
        // reports a change.
        if (rows.empty()) continue;
        rewrite_sheet(*wb, name, sort_rows_by_id(std::move(rows), descending));
    }
    if (wb->modified()) saved(wb->save());
}

void sort_all_sheets_by_queue(const QString& path, const SavedInto& saved) {
    auto wb = open_writable(path);
    // The sheet is checked before any sheet is read or rewritten.
    if (!wb->has_sheet(kQueueSheet)) throw ToolError(QStringLiteral("Sheet '%1' not found.").arg(kQueueSheet));
    QStringList queue;
    // Every row of 대기열 adds its A text, empty ones included, so queue indices follow the row
    // positions in 대기열.
    for (const Row& r : read_rows(wb->sheet(kQueueSheet))) queue << text_of(r, 0);
    for (const QString& name : wb->sheet_names()) {
        // 대기열 itself is never reordered by its own values.
        if (name == kQueueSheet) continue;
        Rows rows = read_rows(wb->sheet(name));
        if (rows.empty()) continue;
        rewrite_sheet(*wb, name, sort_rows_by_queue(std::move(rows), queue));
    }
    if (wb->modified()) saved(wb->save());
}

// ---- sheet-order tool ------------------------------------------------------------------------

QStringList order_sheets_and_drop_empty(const QString& path, const QStringList& order, const SavedInto& saved) {
    auto wb = open_writable(path);
    const QStringList sorted = sort_sheet_names(wb->sheet_names(), order);
    // Layout is applied to every sheet, empty or not, before any sheet is moved or removed.
    for (const QString& name : sorted) apply_tool_layout(wb->sheet(name), Wrap::NonEmptyAtoE);
    for (int i = 0; i < sorted.size(); ++i)
        if (wb->sheet_index(sorted[i]) != i) wb->move_sheet(sorted[i], i);
    QStringList removed;
    for (const QString& name : sorted)
        if (name != kQueueSheet && is_sheet_empty(wb->sheet(name))) removed << name;
    for (const QString& name : removed) wb->remove_sheet(name);
    saved(wb->save());
    return removed;
}

QString sheet_order_success_text(const QStringList& removed) {
    QString text = QStringLiteral("실행이 완료되었습니다.");
    // For example, removed [X, Y] adds a second line that lists "X, Y".
    if (!removed.isEmpty()) text += QStringLiteral("\n빈 시트 삭제됨: ") + removed.join(QStringLiteral(", "));
    return text;
}

// ---- workbook merger -------------------------------------------------------------------------

QString merge_output_path(const QString& chosen) {
    // For example, "out.XLSX" is kept as it is, "out" becomes "out.xlsx", and "out.xls" becomes
    // "out.xls.xlsx".
    if (chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xlsx");
}

bool same_file(const QString& a, const QString& b) {
    std::error_code ec;
    const std::filesystem::path pa(a.toStdU16String()), pb(b.toStdU16String());
    // equivalent() decides only when both paths exist and it sets no error. Otherwise the cleaned
    // absolute paths are compared without case, which also covers an output that does not exist
    // yet.
    if (std::filesystem::exists(pa, ec) && std::filesystem::exists(pb, ec)) {
        const bool eq = std::filesystem::equivalent(pa, pb, ec);
        if (!ec) return eq;
    }
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
               .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), Qt::CaseInsensitive) == 0;
}

void merge_excel_files(const QStringList& inputs, const QString& output, const QStringList& order,
                       const SavedInto& saved) {
    // 1. every input opened once; the distinct sheet names
    std::vector<std::unique_ptr<xlsx::Workbook>> books;
    QStringList names;
    ooxml::SizeBudget budget;  // the inputs are held together
    for (const QString& file : inputs) {
        try {
            books.push_back(xlsx::Workbook::open(file, {.read_only = true, .budget = &budget}));
        } catch (const std::exception& e) {
            throw ToolError(QStringLiteral("Failed to read %1: %2").arg(file, failure_text(e)));
        }
        for (const QString& n : books.back()->sheet_names())
            if (!names.contains(n)) names << n;
    }
    // When no input has any sheet, including an empty input list, the function stops before any
    // output workbook is created.
    if (names.isEmpty()) throw ToolError(QStringLiteral("Failed to process the output workbook: 시트가 없습니다"));
    // 2. each sheet's rows joined in file-list order
    const QStringList sorted = sort_sheet_names(names, order);
    // The output starts with the first sorted sheet, which is why the loop reuses an existing
    // sheet through has_sheet instead of always appending one.
    std::unique_ptr<xlsx::Workbook> out = xlsx::Workbook::create(sorted.front());
    for (const QString& name : sorted) {
        Rows joined;
        // Rows are joined in input order, so file 1's rows precede file 2's in each sheet; a file
        // without the sheet adds nothing.
        for (size_t i = 0; i < books.size(); ++i) {
            if (!books[i]->has_sheet(name)) continue;
            try {
                Rows rows = read_rows(books[i]->sheet(name));
                books[i]->release_sheet(name);  // its cells are in `rows` now
                // A failure here is wrapped in ToolError with the sheet and file names, just like
                // a read failure.
                sheet_rewrite::check_cell_lengths(rows, name);
                for (Row& r : rows) joined.push_back(std::move(r));
            } catch (const std::exception& e) {
                // books and inputs share indices, because each input either adds exactly one book
                // or throws.
                throw ToolError(QStringLiteral("Failed to read sheet %1 from %2: %3").arg(name, inputs[static_cast<int>(i)], failure_text(e)));
            }
        }
        try {
            xlsx::Sheet& sheet = out->has_sheet(name) ? out->sheet(name) : out->append_sheet(name);
            write_rows(sheet, joined);
        } catch (const std::exception& e) {
            throw ToolError(QStringLiteral("Failed to write sheet %1 to output: %2").arg(name, failure_text(e)));
        }
    }
    // 3. the canonical order (already) and the tool layout; one write, renamed over the output
    try {
        for (const QString& name : sorted) apply_tool_layout(out->sheet(name), Wrap::AllAtoE);
        // saved gets the result of save_as only after every sheet has been written and laid out.
        saved(out->save_as(output));
    } catch (const std::exception& e) {
        throw ToolError(QStringLiteral("Failed to process the output workbook: %1").arg(failure_text(e)));
    }
}

// ---- passage deletion --------------------------------------------------------------------------

QString format_path_for_display(const QString& path) {
    // For example, a 60-character "C:/work/…/a.xlsx" on Windows becomes "C:\...\a.xlsx".
    if (path.size() <= 50) return path;
    const QString native = QDir::toNativeSeparators(path);
    const QChar sep = QDir::separator();
    QString drive;
    // A drive is taken only for a path whose second character is ':'; any other long path starts
    // with the separator.
    if (native.size() >= 2 && native[1] == QLatin1Char(':')) drive = native.left(2);
    return drive + sep + QStringLiteral("...") + sep + QFileInfo(path).fileName();
}

QueueItems load_items_from_waiting_sheet(const QString& path) {
    QueueItems out;
    if (path.isEmpty()) {
        out.message = QStringLiteral("엑셀 파일이 로딩되지 않았습니다.");
        return out;
    }
    try {
        // The workbook is opened read_only because the ids are only listed. Any exception clears
        // the ids and turns into an error message.
        auto wb = xlsx::Workbook::open(path, {.read_only = true});
        if (!wb->has_sheet(kQueueSheet)) {
            out.message = QStringLiteral("'대기열' 시트를 찾을 수 없습니다.");
            return out;
        }
        for (const Row& r : read_rows(wb->sheet(kQueueSheet))) {
            const QString id = text_of(r, 0).trimmed();
            if (!id.isEmpty()) out.ids << id;
        }
        // An empty queue gets a message with message_is_error false, which sets it apart from the
        // not-loaded and missing-sheet errors.
        if (out.ids.isEmpty()) {
            out.message = QStringLiteral("대기열에 항목이 없습니다.");
            out.message_is_error = false;
        }
    } catch (const std::exception& e) {
        out.ids.clear();
        out.message = QStringLiteral("오류: ") + failure_text(e);
    }
    return out;
}

QStringList deletion_list(const QStringList& ticked, const QString& typed) {
    // Ticked ids come first, exactly as given. A duplicate between the ticked and typed ids is
    // kept here, but the set in perform_deletion collapses it.
    QStringList out = ticked;
    for (const QString& line : typed.split(QLatin1Char('\n'))) {
        const QString id = line.trimmed();
        if (!id.isEmpty()) out << id;
    }
    return out;
}

void apply_checkbox_press(std::vector<bool>& states, std::optional<int>& anchor, int pressed, bool shift) {
    if (pressed < 0 || pressed >= static_cast<int>(states.size())) return;
    // The range takes the pressed box's new state. An anchor outside the list is ignored, and an
    // out-of-range press changes nothing, not even the anchor. For example, anchor 2 and a
    // shift-press on 5 that ticked it tick boxes 2 to 5.
    if (shift && anchor && *anchor >= 0 && *anchor < static_cast<int>(states.size())) {
        const int lo = std::min(*anchor, pressed), hi = std::max(*anchor, pressed);
        const bool state = states[static_cast<size_t>(pressed)];
        for (int i = lo; i <= hi; ++i) states[static_cast<size_t>(i)] = state;
    }
    anchor = pressed;
}

QString deletion_confirm_text(const QStringList& ids, bool spare_queue) {
    const QString first = spare_queue ? QStringLiteral("아래 지문(들)을 현재 작업중인 파일의 대기열을 제외한 모든 유형에서 삭제합니다.")
                                      : QStringLiteral("아래 지문(들)을 현재 작업중인 파일의 모든 유형에서 삭제합니다.");
    return first + QStringLiteral("\n삭제 후엔 복구할 수 없습니다. 삭제 하시겠습니까?\n\n") + ids.join(QStringLiteral(" / "));
}

DeletionOutcome perform_deletion(const QString& path, const QStringList& ids, bool spare_queue,
                                 const QString& current_sheet, const SavedInto& saved) {
    DeletionOutcome out;
    auto wb = open_writable(path);
    // A set gives fast lookups, and duplicate ids collapse into one.
    const QSet<QString> wanted(ids.begin(), ids.end());
    for (const QString& name : wb->sheet_names()) {
        if (spare_queue && name == kQueueSheet) continue;
        Rows rows = read_rows(wb->sheet(name));
        if (rows.empty()) continue;
        Rows kept;
        kept.reserve(rows.size());
        for (Row& r : rows) {
            // the ids come trimmed (the tick list and the typed lines), so the cell is compared
            // trimmed too: an id stored with a blank around it is still the id the teacher ticked
            const QString a = text_of(r, 0).trimmed();
            if (!a.isEmpty() && wanted.contains(a)) continue;
            kept.push_back(std::move(r));
        }
        // Only sheets that lost rows are rewritten here.
        if (kept.size() != rows.size()) rewrite_sheet(*wb, name, kept, Wrap::AllCells);
    }
    // Layout is then applied to every sheet, whether it changed or not.
    for (const QString& name : wb->sheet_names()) apply_tool_layout(wb->sheet(name), Wrap::AllCells);
    for (const QString& name : wb->sheet_names())
        if (name != kQueueSheet && is_sheet_empty(wb->sheet(name))) out.removed_sheets << name;
    // a workbook keeps at least one sheet: the last one stays even when empty
    for (const QString& name : out.removed_sheets)
        if (wb->sheet_count() > 1) wb->remove_sheet(name);
    // The file is saved whether or not any row matched.
    saved(wb->save());
    const QStringList left = wb->sheet_names();
    // When the current sheet was removed, kQueueSheet is returned as the sheet to show instead.
    out.shown_sheet = left.contains(current_sheet) ? current_sheet : kQueueSheet;
    return out;
}

// ---- single-sheet tools ---------------------------------------------------------------------

bool sheet_name_exists(const QStringList& existing, const QString& name) {
    // Only name is trimmed, and each existing name is compared as stored, letter case aside. So "
    // sheet1 " clashes with "Sheet1".
    const QString n = name.trimmed();
    for (const QString& e : existing)
        if (e.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

void delete_sheet(const QString& path, const QString& sheet_name, const SavedInto& saved) {
    auto wb = open_writable(path);
    // This is checked first, so a sheet that has disappeared since the window opened gives a
    // readable ToolError.
    if (!wb->has_sheet(sheet_name)) throw ToolError(QStringLiteral("Selected sheet does not exist in the workbook."));
    wb->remove_sheet(sheet_name);
    saved(wb->save());
}

void create_sheet(const QString& path, const QString& sheet_name, const SavedInto& saved) {
    auto wb = open_writable(path);
    if (sheet_name_exists(wb->sheet_names(), sheet_name)) throw SheetExists(sheet_name);
    xlsx::Sheet& sheet = wb->append_sheet(sheet_name);
    // Rows and columns count from 1 here: rows 1 to 30, columns 1 to 5, get empty text cells.
    for (int r = 1; r <= kCreatedSheetRows; ++r)
        for (int c = 1; c <= 5; ++c) sheet.set_text(r, c, QString());
    saved(wb->save());
}

void rename_sheet(const QString& path, const QString& old_name, const QString& new_name, const SavedInto& saved) {
    auto wb = open_writable(path);
    if (!wb->has_sheet(old_name)) throw ToolError(QStringLiteral("Selected sheet does not exist in the workbook."));
    QStringList others = wb->sheet_names();
    // The old name is taken out of the list, so a case-only rename such as "abc" to "ABC" passes
    // sheet_name_exists. An identical name still throws SheetExists.
    others.removeAll(old_name);
    if (new_name == old_name || sheet_name_exists(others, new_name)) throw SheetExists(new_name);
    wb->rename_sheet(old_name, new_name);
    saved(wb->save());
}

}  // namespace workbook_tools
