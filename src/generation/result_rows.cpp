/*
 * Builds the result rows of a run's workbook and writes them into sheets: column A holds the
 * passage ID, B the passage shown, and C onward the texts the result parsers return.
 * ResultRowWriter first picks the sheet name, numbering 동형문제 sheets, and creates the sheet when
 * absent. result_row or premade_row then makes every cell before anything is written, refusing the
 * whole row when the question part is missing or any cell is too long. The insert methods write a
 * made row and reset the column widths; free helpers also sanitize cell text and generate two
 * word-quiz texts from a table.
 */
#include "generation/result_rows.h"

#include <QRegularExpression>
#include <cstdio>
#include <vector>

#include "core/decimal_text.h"
#include "generation/process_result_from_flask.h"
#include "platform/random.h"
#include "platform/xlsx/workbook.h"

namespace result_rows {

namespace {

const QString k동형문제 = QStringLiteral("동형문제");

// 0x2460 is the Unicode circled digit one, so i=0 gives ① and i=3 gives ④; callers here pass at
// most 3.
QString circled(int i) { return QString(QChar(0x2460 + i)); }

// The table rows after the header and separator lines, each split at "|" into trimmed,
// non-empty cells.
std::vector<QStringList> table_rows(const QString& table) {
    // Index 2 skips the header and separator lines of a markdown-style table, so a table of fewer
    // than three lines gives no rows.
    QStringList lines = table.trimmed().split(QLatin1Char('\n'));
    std::vector<QStringList> out;
    // Built once and never freed, so the regex outlives every caller, including at program exit.
    static const auto& bar = *new QRegularExpression(QStringLiteral("\\s*\\|\\s*"));
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QStringList cells;
        for (const QString& c : lines[i].split(bar)) {
            const QString t = c.trimmed();
            if (!t.isEmpty()) cells.append(t);
        }
        // A line with no non-empty cells is still pushed as an empty list; callers filter by cell
        // count.
        out.push_back(cells);
    }
    return out;
}

}  // namespace

// result_row matches these by contains, not equality; a sheet type holding any of them keeps the
// passage's [해석] part.
const QStringList& 해석필요유형() {
    static const auto& list =
        *new QStringList{"지문분석", "직독직해", "한글해석", "단어정리", "한줄영작연습", "한줄해석연습"};
    return list;
}

const QStringList& paraphrase_allowed_types() {
    static const auto& list = *new QStringList{
        "내용일치(한)_Normal", "내용일치(한)_Hard", "내용일치_Normal", "내용일치_Hard", "추론_Normal", "추론_Hard",
        "추론불가_Normal",     "추론불가_Hard",     "주제_Normal",     "제목_Normal",   "요지_Normal", "요약_Normal"};
    return list;
}

// Exact match against the list, unlike the contains match of 해석필요유형.
bool should_replace_passage_with_paraphrase(const QString& sheet_type) {
    return !sheet_type.isEmpty() && paraphrase_allowed_types().contains(sheet_type);
}

// Keys are 1-based column numbers, A through E.
const std::map<int, double>& result_column_widths() {
    static const auto& widths = *new std::map<int, double>{{1, 10}, {2, 80}, {3, 80}, {4, 20}, {5, 50}};
    return widths;
}

void set_column_widths(xlsx::Sheet& sheet) {
    for (const auto& [column, width] : result_column_widths()) sheet.set_column_width(column, width);
}

// Each regex match is cut out of the text, its position and 40 characters of context are printed
// to stdout, and the first character of the match is listed as a two-digit hex code. With no match
// the input comes back unchanged and nothing is logged. Otherwise one warning gives the codes and
// their count; "a\x01b" becomes "ab" with one code listed.
QString _sanitize_excel_value(const QString& value) {
    const QRegularExpression& re = state::ILLEGAL_CHARACTERS_RE();
    QStringList codes;
    QString out;
    out.reserve(value.size());
    qsizetype last = 0;
    for (auto it = re.globalMatch(value); it.hasNext();) {
        const auto m = it.next();
        const QChar c = m.captured(0).at(0);
        codes.append(QStringLiteral("\\x") + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')));
        const qsizetype pos = m.capturedStart();
        std::printf("[SANITIZE] position %lld: ...%s...\n", static_cast<long long>(pos),
                    value.mid(std::max<qsizetype>(0, pos - 20), 40).toUtf8().constData());
        out += value.mid(last, pos - last);
        last = m.capturedEnd();
    }
    if (codes.isEmpty()) return value;
    out += value.mid(last);
    std::fflush(stdout);
    state::app_logger().warning(QStringLiteral("[SANITIZE] 오류 문자(") + codes.join(QStringLiteral(", ")) +
                                QStringLiteral(") ") + QString::number(codes.size()) + QStringLiteral("개 제거됨"));
    return out;
}

// Parts fill columns 3 onward in order, so three parts give C, D and E, while a raw type's single
// part fills only C. If any cell fails fits_in_cell, no row is returned at all.
std::optional<RunRow> result_cells(const QString& passage_id, const QString& passage, const QStringList& parts,
                                   bool wrap) {
    RunRow row;
    row.wrap = wrap;
    row.cells[1] = passage_id;
    row.cells[2] = _sanitize_excel_value(passage);
    for (int i = 0; i < parts.size(); ++i) row.cells[3 + i] = _sanitize_excel_value(parts[i]);
    for (const auto& [column, text] : row.cells)
        if (!fits_in_cell(text)) return std::nullopt;
    return row;
}

QString source_sheet_missing_line(const QString& passage_id, const QString& sheet, const RunWorkbook& book) {
    // The note is added only when the sheet was in the workbook when the run started, which tells
    // a vanished sheet from one never there.
    return QStringLiteral("●지문번호 '%1'을(를) 건너뜁니다: '%2' 시트가 엑셀 파일에 없습니다.").arg(passage_id, sheet) +
           (book.had_at_start(sheet) ? QStringLiteral(" (출제 중에 시트가 지워졌습니다)") : QString());
}

QString too_long_line(const QString& sheet_type, const QString& passage_id) {
    return QStringLiteral("●") + sheet_type + QStringLiteral(" - 결과가 엑셀 셀 한도(32,767자)보다 길어 저장하지 않습니다(") +
           passage_id + u')';
}

QString row_holds_question() { return QStringLiteral("이미 문제가 있는 행이라 결과를 저장하지 않습니다"); }

QString row_holds_question_line(const QString& where, const QString& passage_id) {
    return QStringLiteral("●") + where + QStringLiteral(" - ") + row_holds_question() + u'(' + passage_id + u')';
}

// The two 동반의어문제 Normal types are never refused here; for any other type an empty list or a
// whitespace-only first part counts as missing.
bool question_part_missing(const QString& sheet_type, const QStringList& parts) {
    if (sheet_type.contains(QStringLiteral("동반의어문제1_Normal")) || sheet_type.contains(QStringLiteral("동반의어문제2_Normal")))
        return false;
    return parts.isEmpty() || parts.front().trimmed().isEmpty();
}

// A place marked done means the passage is not written and row 0 is returned; a NearKey place is
// still written at its row, after a warning.
RowDecision should_insert_result(const QString& passage_id, const xlsx::Sheet& sheet) {
    const RowPlace at = place_row(sheet, passage_id);
    if (at.done) return {false, 0};
    if (at.by == RowPlace::By::NearKey)
        state::app_logger().warning(QStringLiteral("Passage ID '") + passage_id +
                                    QStringLiteral("' is in existing_passage_ids but not found in the sheet."));
    return {true, at.row};
}

// Numbers stay decimal text and are compared as text, so no size overflows. The bare 동형문제 counts
// as 0. No sheet gives the bare name; only the bare sheet gives a rename to "동형문제 1회" and a new
// "동형문제 2회". With "동형문제" and "동형문제 3회" the result is "동형문제 4회" and the bare sheet keeps its name.
동형문제SheetName next_동형문제_sheet_name(const QStringList& sheet_names) {
    static const auto& numbered = *new QRegularExpression(QStringLiteral("^동형문제 (\\d+)회$"));
    bool bare = false;
    std::optional<QString> highest;  // in decimal digits: a number of any length has its successor
    auto take = [&highest](const QString& n) {
        if (!highest || decimal_text::greater(n, *highest)) highest = n;
    };
    for (const QString& name : sheet_names) {
        if (name == k동형문제) {
            bare = true;
            take(QStringLiteral("0"));
        } else if (const auto m = numbered.match(name); m.hasMatch()) {
            if (const auto n = decimal_text::whole_number(m.captured(1))) take(*n);
        }
    }
    if (!highest) return {k동형문제, std::nullopt};
    if (bare && *highest == u"0") return {QStringLiteral("동형문제 2회"), std::make_pair(k동형문제, QStringLiteral("동형문제 1회"))};
    return {QStringLiteral("동형문제 %1회").arg(decimal_text::successor(*highest)), std::nullopt};
}

// Lines after a marker belong to that column until the next marker. Lines before the first marker
// and any text after a marker's colon are dropped, and empty sections are left out.
// "ColumnCdata:\nQ\nColumnDdata:\nA" gives C="Q", D="A".
std::map<char, QString> parse_column_data_result(const QString& result) {
    std::map<char, QStringList> sections;
    char current = 0;
    for (const QString& line : result.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("ColumnCdata:"))) current = 'C';
        else if (line.startsWith(QStringLiteral("ColumnDdata:"))) current = 'D';
        else if (line.startsWith(QStringLiteral("ColumnEdata:"))) current = 'E';
        else {
            if (current) sections[current].append(line);
            continue;
        }
        sections[current] = QStringList();  // a later section replaces an earlier one
    }
    std::map<char, QString> out;
    for (const auto& [column, lines] : sections)
        if (!lines.isEmpty()) out[column] = lines.join(QLatin1Char('\n'));
    return out;
}

// A row needs a word and a meaning, and synonyms and antonyms are split at ", ". Only words with
// at least three of each are kept, so sampling three never runs short. Word order is shuffled
// before numbering.
QString 동반의어문제출제(const QString& word_table, const QString& question_kind) {
    struct Word {
        QString word, meaning;
        QStringList synonyms, antonyms;
    };
    std::vector<Word> words;
    for (const QStringList& cells : table_rows(word_table)) {
        if (cells.size() < 2) continue;  // a blank or malformed line inside the table
        Word w{cells[0], cells[1], {}, {}};
        if (cells.size() > 2) w.synonyms = cells[2].split(QStringLiteral(", "));
        if (cells.size() > 3) w.antonyms = cells[3].split(QStringLiteral(", "));
        if (w.synonyms.size() >= 3 && w.antonyms.size() >= 3) words.push_back(std::move(w));
    }
    rng::shuffle(words.begin(), words.end());

    // Any kind other than "type1" asks for the non-synonym: three synonyms are wrong and one
    // antonym is correct. type1 has one correct synonym among three antonyms.
    const bool type1 = question_kind == QStringLiteral("type1");
    QStringList questions, answers, explanations;
    int i = 0;
    for (const Word& w : words) {
        ++i;
        std::vector<std::pair<QString, bool>> choices;  // (text, correct)
        if (type1) {
            choices.emplace_back(rng::sample(w.synonyms, 1).first(), true);
            for (const QString& a : rng::sample(w.antonyms, 3)) choices.emplace_back(a, false);
        } else {
            for (const QString& s : rng::sample(w.synonyms, 3)) choices.emplace_back(s, false);
            choices.emplace_back(rng::sample(w.antonyms, 1).first(), true);
        }
        rng::shuffle(choices.begin(), choices.end());
        const QString number = QStringLiteral("(%1) ").arg(i);
        QString q = number +
                    (type1 ? QStringLiteral("다음 단어의 동의어를 고르시오: ") : QStringLiteral("다음 단어의 동의어가 아닌 것을 고르시오: ")) +
                    w.word + QLatin1Char('\n');
        // Four shuffled choices are numbered ① to ④, and the correct one's index becomes the
        // answer; the third word with its synonym at index 2 gives "(3) ③".
        int correct = 0;
        for (int c = 0; c < static_cast<int>(choices.size()); ++c) {
            q += circled(c) + QLatin1Char(' ') + choices[c].first + QLatin1Char('\t');
            if (choices[c].second) correct = c;
        }
        q += QLatin1Char('\n');
        questions.append(q);
        answers.append(number + circled(correct));
        explanations.append(number + w.meaning);
    }
    // Numbered questions, then an "Answers:" block and an "Explanations:" block holding each
    // word's meaning, all in the same numbering.
    return questions.join(QLatin1Char('\n')) + QStringLiteral("\nAnswers:\n") + answers.join(QLatin1Char('\n')) +
           QStringLiteral("\nExplanations:\n") + explanations.join(QLatin1Char('\n'));
}

// Only rows of exactly three cells count: word, meaning and definition, with the definition in the
// third cell. The [보기] word list and the numbered entries are shuffled separately, so their two
// orders do not follow each other.
QString 영영정의문제출제(const QString& word_table) {
    struct Entry {
        QString definition, word, meaning;
    };
    QStringList words;
    std::vector<Entry> entries;
    for (const QStringList& cells : table_rows(word_table)) {
        if (cells.size() != 3) continue;
        words.append(cells[0]);
        entries.push_back({cells[2], cells[0], cells[1]});
    }
    rng::shuffle(words.begin(), words.end());
    rng::shuffle(entries.begin(), entries.end());

    QString out = QStringLiteral("[보기] ") + words.join(QStringLiteral(" / ")) + QLatin1Char('\n') +
                  QStringLiteral("아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오.\n");
    for (size_t i = 0; i < entries.size(); ++i)
        out += QStringLiteral("(%1) ").arg(i + 1) + entries[i].definition + QLatin1Char('\n');
    out += QStringLiteral("\nAnswers:\n");
    for (size_t i = 0; i < entries.size(); ++i) out += QStringLiteral("(%1) ").arg(i + 1) + entries[i].word + QLatin1Char('\n');
    out += QStringLiteral("\nExplanations:\n");
    for (size_t i = 0; i < entries.size(); ++i)
        out += QStringLiteral("(%1) ").arg(i + 1) + entries[i].meaning + QLatin1Char('\n');
    return out;
}

// ---- ResultRowWriter ----------------------------------------------------------------------

ResultRowWriter::ResultRowWriter(std::function<void()> sheet_created) : sheet_created_(std::move(sheet_created)) {}

// Any type but 동형문제 uses the sheet type itself as the name. For 동형문제 the rename callback runs
// before the new name is returned, and versioned_name keeps the chosen name.
QString ResultRowWriter::sheet_name_for(const QStringList& sheet_names, const QString& sheet_type,
                                       const std::function<void(const QString&, const QString&)>& rename) {
    QString name = sheet_type;
    if (sheet_type == k동형문제) {
        const 동형문제SheetName next = next_동형문제_sheet_name(sheet_names);
        if (next.rename) rename(next.rename->first, next.rename->second);
        name = next.name;
    }
    versioned_name.set(name);
    return name;
}

// An existing sheet is returned with no save. A new sheet is appended and the workbook saved:
// save_as when a target path is given and differs from the book's path, save otherwise. The
// outcome goes to saved, then the sheet_created_ callback runs.
xlsx::Sheet& ResultRowWriter::get_or_create_sheet(xlsx::Workbook& workbook, const QString& sheet_type,
                                                  const QString& workbook_path, const SavedInto& saved) {
    const QString name = sheet_name_for(workbook.sheet_names(), sheet_type, [&](const QString& from, const QString& to) {
        workbook.rename_sheet(from, to);
    });
    if (workbook.has_sheet(name)) return workbook.sheet(name);

    workbook.append_sheet(name);
    saved(!workbook_path.isEmpty() && workbook.path() != workbook_path ? workbook.save_as(workbook_path)
                                                                       : workbook.save());
    if (sheet_created_) sheet_created_();
    return workbook.sheet(name);
}

// Same naming and creation as get_or_create_sheet, on a RunWorkbook, returning the name rather
// than the sheet.
QString ResultRowWriter::sheet_for_run(RunWorkbook& book, const QString& sheet_type) {
    const QString name = sheet_name_for(book.book().sheet_names(), sheet_type, [&](const QString& from, const QString& to) {
        book.rename_sheet(from, to);
    });
    if (book.book().has_sheet(name)) return name;
    book.make_sheet(name);
    book.save();
    if (sheet_created_) sheet_created_();
    return name;
}

// refusal is reset to None on entry and set only when the row is refused, so a caller can tell a
// too-long row from one with no question.
std::optional<RunRow> ResultRowWriter::result_row(const QString& passage_id, const QString& passage,
                                                  const QString& result, const QString& sheet_type,
                                                  bool paraphrased_flag, const QString& paraphrased_passage,
                                                  RowRefusal* refusal) const {
    auto refuse = [refusal](RowRefusal why) -> std::optional<RunRow> {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    if (refusal) *refusal = RowRefusal::None;
    QString english = passage;
    static const auto& kTranslation = *new QString(QStringLiteral("[해석]"));
    const bool keeps_translation = std::any_of(해석필요유형().begin(), 해석필요유형().end(),
                                               [&](const QString& t) { return sheet_type.contains(t); });
    // The [해석] marker and everything after it are cut and the rest trimmed; the parsers get this
    // English-only text.
    if (!keeps_translation && english.contains(kTranslation)) english = english.left(english.indexOf(kTranslation)).trimmed();

    QString shown = english;
    if (sheet_type.contains(QStringLiteral("동형문제")) || sheet_type.contains(QStringLiteral("한줄해석연습")) ||
        sheet_type.contains(QStringLiteral("한줄영작연습"))) {
        // The batch road and the review window never set it: they write the passage given.
        const QString original = original_passage.get();
        // A non-empty original passage wins for column B, uncut by the translation step above.
        if (!original.isEmpty()) shown = original;
    }
    // The paraphrase is applied last, so it would replace an original set just above.
    if (paraphrased_flag && should_replace_passage_with_paraphrase(sheet_type) && !paraphrased_passage.isEmpty())
        shown = paraphrased_passage;

    // every text of the row is made first: a row is written whole or not at all
    const QStringList parts = process_result_based_on_sheet_type(result, sheet_type, english);
    if (question_part_missing(sheet_type, parts)) return refuse(RowRefusal::NoQuestion);
    std::optional<RunRow> row = result_cells(passage_id, shown, parts);
    if (!row) return refuse(RowRefusal::TooLong);
    return row;
}

// No missing-question check here; column B takes original_passage when set, else the passage
// untrimmed. Column letters map to numbers by offset from 'C', so C=3, D=4, E=5; an absent section
// leaves its cell unset.
std::optional<RunRow> ResultRowWriter::premade_row(const QString& passage_id, const QString& passage,
                                                   const QString& result) const {
    const QString original = original_passage.get();
    RunRow row;
    row.cells = {{1, passage_id}, {2, _sanitize_excel_value(original.isEmpty() ? passage : original)}};
    for (const auto& [column, text] : parse_column_data_result(result))
        row.cells[3 + (column - 'C')] = _sanitize_excel_value(text);
    for (const auto& [column, text] : row.cells)
        if (!fits_in_cell(text)) return std::nullopt;
    return row;
}

bool ResultRowWriter::insert_result_into_sheet(xlsx::Sheet& sheet, int row, const QString& passage_id,
                                               const QString& passage, const QString& result,
                                               const QString& sheet_type, bool paraphrased_flag,
                                               const QString& paraphrased_passage, RowRefusal* refusal) {
    const std::optional<RunRow> made =
        result_row(passage_id, passage, result, sheet_type, paraphrased_flag, paraphrased_passage, refusal);
    // Nothing is written on refusal, so the sheet row keeps whatever it held.
    if (!made) return false;
    write_run_row(sheet, row, *made);
    // Widths are set again after every written row.
    set_column_widths(sheet);
    return true;
}

bool ResultRowWriter::insert_premade_result_into_sheet(xlsx::Sheet& sheet, int row, const QString& passage_id,
                                                       const QString& passage, const QString& result) {
    const std::optional<RunRow> made = premade_row(passage_id, passage, result);
    if (!made) return false;
    write_run_row(sheet, row, *made);
    set_column_widths(sheet);
    return true;
}

}  // namespace result_rows
