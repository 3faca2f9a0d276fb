/*
 * Builds the rows of a new mock-exam sheet and reads what the workbook already holds. The next
 * sheet name, the column-A key, the 대기열 queue and the (passage, type_level) pairs of earlier mock
 * sheets feed the two assemblies. assemble_automatic draws passages at random for the per-type
 * plan of automatic_type_levels, keeping clear of earlier pairs while it can; assemble_manual
 * follows the composer's rows and their edited passages. Each returns an Assembly holding either
 * the questions or a refusal with its box text and error lines. The retry rule, the mock result
 * parser and transformation_from_sample are used by the generation that follows.
 */
#include "mocktest/mocktest_assembly.h"

#include <QMap>
#include <QRegularExpression>
#include <cstdio>
#include <stdexcept>

#include "core/app_state.h"
#include "core/decimal_text.h"
#include "core/type_tables.h"
#include "generation/run_selection.h"
#include "platform/xlsx/workbook.h"
#include "core/copyquestion.h"
#include "workbook/project_workbook.h"

namespace mocktest {

namespace {

// The separator of column A, spaces included; parse, earlier_pairs and make all split or join on
// exactly this text.
const QString kSep = QStringLiteral(" // ");

// Strings come back as they are, integers without a decimal point and other numbers through
// double; booleans, null, arrays and objects give an empty string.
QString text_of(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number()) return QString::number(v.get<double>());
    return {};
}

// A missing key or a non-array value gives an empty list; an element that is not a scalar becomes
// an empty string, so positions still line up with the other lists of the selection.
QStringList string_list(const ojson& sel, const char* key) {
    QStringList out;
    if (!sel.contains(key) || !sel[key].is_array()) return out;
    for (const auto& v : sel[key]) out << text_of(v);
    return out;
}

}  // namespace

// Example: "실전모의고사 3회" and "실전모의고사 12회" leave "3" and "12", the highest is 12 and the result is
// "실전모의고사 13회"; with no such sheet, highest stays "0" and the first sheet is "실전모의고사 1회".
QString next_mocktest_sheet_name(const QStringList& sheet_names) {
    // counted in decimal digits: a sheet number of any length has its successor
    QString highest = QStringLiteral("0");
    for (const QString& name : sheet_names) {
        // Names whose remainder is not a whole number after the cuts (a suffix such as "(2)") are
        // skipped and cannot raise the count.
        if (!name.startsWith(kMocktestPrefix)) continue;
        QString rest = name;
        // remove() drops every occurrence, not just the leading prefix and trailing "회".
        rest.remove(kMocktestPrefix).remove(QStringLiteral("회"));
        const std::optional<QString> n = decimal_text::whole_number(rest.trimmed());
        if (n && decimal_text::greater(*n, highest)) highest = *n;
    }
    return QStringLiteral("%1 %2회").arg(kMocktestPrefix, decimal_text::successor(highest));
}

// Example: "Apple // T_Hard" gives title "Apple", type_level "T_Hard", type "T" and level "Hard".
// Without a separator type_level, type and level are empty; a third piece is ignored. No piece is
// trimmed here.
MocktestItemKey MocktestItemKey::parse(const QString& a) {
    MocktestItemKey k;
    const QStringList pieces = a.split(kSep);
    k.title = pieces.value(0);
    k.type_level = pieces.value(1);
    const qsizetype u = k.type_level.indexOf(QLatin1Char('_'));
    // Only the first "_" splits, so "T_Hard_x" has level "Hard_x"; with no "_" the whole
    // type_level is the type and the level is empty.
    k.type = u < 0 ? k.type_level : k.type_level.left(u);
    k.level = u < 0 ? QString() : k.type_level.mid(u + 1);
    return k;
}

QString sanitize_for_excel(const QString& value) {
    const QRegularExpression& re = state::ILLEGAL_CHARACTERS_RE();
    QString out = value;
    const qsizetype before = out.size();
    out.remove(re);
    // Only a text that actually lost characters is reported, with the count of removed characters.
    if (out.size() != before) {
        std::printf("[sanitize_for_excel] removed %lld character(s)\n", static_cast<long long>(before - out.size()));
        std::fflush(stdout);
    }
    return out;
}

QVariant sanitize_for_excel(const QVariant& value) {
    // Only QString variants are cleaned; numbers, dates and empty variants pass through untouched.
    if (value.typeId() != QMetaType::QString) return value;
    return sanitize_for_excel(value.toString());
}

RetryCheck _needs_mock_exam_retry(const QString& type_level, const std::optional<QString>& result) {
    // A missing or blank result never asks for a retry; empty results are handled by the callers.
    if (!result) return {};
    const QString t = result->trimmed();
    if (t.isEmpty()) return {};
    // Matched case-insensitively on the trimmed result, for every type.
    if (t.toLower().contains(QStringLiteral("cannot be used in worksheets")))
        return {true, QStringLiteral("Server flagged the response as unusable ('cannot be used in worksheets').")};
    // 동형문제 results must carry all four section markers; the reason lists every missing one in this
    // order.
    if (type_level.contains(QStringLiteral("동형문제"))) {
        QStringList missing;
        for (const char* s : {"[Passage]", "[Question]", "[Answer]", "[Explanation]"})
            if (!t.contains(QString::fromUtf8(s))) missing << QString::fromUtf8(s);
        if (!missing.isEmpty()) return {true, QStringLiteral("Missing sections: ") + missing.join(QStringLiteral(", "))};
    }
    return {};
}

ResultParts parse_mock_result(const QString& result, const QString& tl) {
    return run_result_parser(tables::result_parser_for(tl, tables::ParseContext::MockExam), result, tl, QString());
}

Queue read_queue(const xlsx::Workbook& wb) {
    Queue q;
    // A workbook without 대기열 gives an empty queue, so every later lookup fails and both assemblies
    // refuse.
    if (!wb.has_sheet(QStringLiteral("대기열"))) return q;
    const xlsx::Sheet& s = wb.sheet(QStringLiteral("대기열"));
    // the rows that hold a cell: a stray cell far down costs one entry, not a million
    for (int r : project_workbook::used_rows(s)) q.emplace_back(s.text(r, 1), s.text(r, 2));
    return q;
}

// A linear scan comparing ids exactly (no trimming); a found id may still map to an empty text.
std::optional<QString> lookup(const Queue& queue, const QString& id) {
    for (const auto& [qid, text] : queue)
        if (qid == id) return text;
    return std::nullopt;
}

// Called before the new sheet exists, so only sheets already in the workbook contribute. Rows that
// do not split into exactly two pieces are skipped; both pieces are trimmed.
PairSet earlier_pairs(const xlsx::Workbook& wb) {
    PairSet pairs;
    for (const QString& name : wb.sheet_names()) {
        if (!name.startsWith(kMocktestPrefix)) continue;
        const xlsx::Sheet& s = wb.sheet(name);
        for (int r : project_workbook::used_rows(s)) {
            const QString a = s.text(r, 1);
            if (a.isEmpty() || !a.contains(kSep)) continue;
            const QStringList pieces = a.split(kSep);
            if (pieces.size() != 2) continue;
            pairs.emplace(pieces[0].trimmed(), pieces[1].trimmed());
        }
    }
    return pairs;
}

// Example: entry_vars {"T": "2"} with checkbox "T_Hard" true, and T allowed the hard level, gives
// ["T_Hard", "T_Hard"]. Types missing from entry_vars, blank or "0" add nothing.
QStringList automatic_type_levels(const ojson& entry_vars, const ojson& checkbox_vars) {
    QStringList out;
    for (const QString& type : tables::실모rows) {
        const std::string k = type.toStdString();
        QString count = entry_vars.is_object() && entry_vars.contains(k) ? text_of(entry_vars[k]).trimmed() : QString();
        if (count.isEmpty() || count == QStringLiteral("0")) continue;
        bool ok = false;
        const int n = count.toInt(&ok);
        // A count that is not an integer or is negative throws, which ends the run in the caller's
        // error box.
        if (!ok || n < 0) throw std::invalid_argument(decimal_text::not_a_whole_number(count).toStdString());
        const std::string hard_key = k + "_Hard";
        // The checkbox must be exactly true; a type without the hard level stays _Normal whatever
        // its box says.
        const bool hard = tables::실모rows_with_hard_level.contains(type) && checkbox_vars.is_object() &&
                          checkbox_vars.contains(hard_key) && checkbox_vars[hard_key] == true;
        const QString tl = type + (hard ? QStringLiteral("_Hard") : QStringLiteral("_Normal"));
        for (int i = 0; i < n; ++i) out << tl;
    }
    return out;
}

// unique is true when there are at least n passages, so each passage appears once; otherwise
// passages may repeat, but never twice with the same type_level in one exam.
Assembly assemble_automatic(int n, const QStringList& ids, const QStringList& type_levels, const Queue& queue,
                            const PairSet& earlier, std::mt19937_64& random) {
    Assembly out;
    const int p = static_cast<int>(ids.size());
    const bool unique = p >= n;
    // counts of each type_level in first-seen order
    QStringList order;
    QMap<QString, int> counts;
    for (const QString& tl : type_levels) {
        if (!counts.contains(tl)) order << tl;
        ++counts[tl];
    }
    QStringList details;
    int max_same = 0;
    // Example: 2 passages and type_levels [X, X, X] gives X a count of 3 > 2, so the assembly
    // refuses at once without any attempt.
    for (const QString& tl : order) {
        max_same = std::max(max_same, counts[tl]);
        if (counts[tl] > p)
            details << QStringLiteral("  • %1: %2개 요청 (사용 가능한 지문: %3개)").arg(tl).arg(counts[tl]).arg(p);
    }
    if (!details.isEmpty()) {
        out.box_title = QStringLiteral("오류");
        out.box_text = QStringLiteral("선택한 %1개의 지문으로 요청된 문제를 만들 수 없습니다.\n\n각 지문은 동일한 유형에 두 번 사용될 수 "
                                      "없습니다.\n\n문제가 있는 유형:\n%2\n\n더 많은 지문을 선택하거나 문제 유형 구성을 조정하세요.")
                           .arg(p)
                           .arg(details.join(QLatin1Char('\n')));
        out.error_lines << QStringLiteral("실전모의고사 출제 실패: 동일 유형 문제 수가 지문 수보다 많음");
        return out;
    }
    // Phase 1 keeps clear of (passage, type_level) pairs used by earlier mock sheets; only if 1000
    // random tries fail does phase 2 allow them again.
    for (int phase = 1; phase <= 2; ++phase) {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            QStringList shuffled = type_levels;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            std::vector<AssembledQuestion> qs;
            std::set<QString> used;
            PairSet paired;
            bool failed = false;
            // Greedy random fill: each shuffled type_level takes a random passage still allowed; a
            // dead end drops the whole attempt and reshuffles.
            for (const QString& tl : shuffled) {
                QStringList candidates;
                for (const QString& id : ids) {
                    if (unique && used.count(id)) continue;
                    if (paired.count({id, tl})) continue;
                    if (phase == 1 && earlier.count({id, tl})) continue;
                    candidates << id;
                }
                if (candidates.isEmpty()) {
                    failed = true;
                    break;
                }
                std::uniform_int_distribution<int> pick(0, static_cast<int>(candidates.size()) - 1);
                const QString id = candidates[pick(random)];
                const std::optional<QString> text = lookup(queue, id);
                // A passage missing from 대기열 or with empty text ends the assembly at once with an
                // "Error" box, without trying other passages.
                if (!text || text->isEmpty()) {
                    const QString line = QStringLiteral("지문번호 '%1'가 '대기열'에 없습니다.").arg(id);
                    out.box_title = QStringLiteral("Error");
                    out.box_text = line;
                    out.error_lines << line << QStringLiteral("실전모의고사 출제 실패");
                    return out;
                }
                qs.push_back({id, *text, tl});
                paired.insert({id, tl});
                if (unique) used.insert(id);
            }
            // Success needs exactly n questions, so a plan whose length differs from n ends in the
            // refusal below.
            if (!failed && static_cast<int>(qs.size()) == n) {
                out.ok = true;
                out.questions = std::move(qs);
                out.passages_repeat = !unique;
                return out;
            }
        }
    }
    out.box_title = QStringLiteral("오류");
    out.box_text = QStringLiteral("선택한 %1개의 지문으로 %2개의 문제를 중복 없이 만들 수 없습니다.\n\n문제: 동일한 유형의 문제가 최대 "
                                  "%3개 요청되었지만, 사용 가능한 지문은 %4개뿐입니다.\n\n각 지문은 동일한 유형에 두 번 사용될 수 "
                                  "없습니다.\n더 많은 지문을 선택하거나 문제 유형 구성을 조정하세요.")
                       .arg(p)
                       .arg(n)
                       .arg(max_same)
                       .arg(p);
    out.error_lines << QStringLiteral("실전모의고사 출제 실패: 중복 없는 조합을 찾을 수 없음");
    return out;
}

// Row i of the composer is question i; edited_passages is keyed by the 1-based row number as text.
Assembly assemble_manual(const ojson& selection, const Queue& queue) {
    Assembly out;
    const QStringList titles = string_list(selection, "entered_titles");
    QStringList plain = string_list(selection, "original_titles");
    // Without original_titles, the entered titles are also the ids looked up in 대기열.
    if (!selection.contains("original_titles")) plain = titles;
    const QStringList types = string_list(selection, "entered_types");
    const ojson edited = selection.value("edited_passages", ojson::object());
    for (int i = 0; i < titles.size(); ++i) {
        const QString o = plain.value(i);
        const std::string row_key = std::to_string(i + 1);
        QString text;
        bool from_edit = false;
        if (edited.is_object() && edited.contains(row_key) && edited[row_key].is_object()) {
            const ojson& e = edited[row_key];
            // An edit counts only while its passage_id still equals the row's original title, so a
            // row whose passage was later changed falls back to 대기열.
            if (text_of(e.value("passage_id", ojson())) == o) {
                text = text_of(e.value("text", ojson()));
                from_edit = true;
            }
        }
        if (!from_edit) {
            const std::optional<QString> q = lookup(queue, o);
            if (!q) {
                const QString line = QStringLiteral("지문번호 '%1'가 '대기열'에 없습니다.").arg(o);
                out.box_title = QStringLiteral("Error");
                out.box_text = line;
                out.error_lines << line << QStringLiteral("실전모의고사 출제 실패");
                return out;
            }
            // An empty queue text is accepted here, unlike the automatic assembly; run_step later
            // skips rows without text.
            text = *q;
        }
        // The question keeps the entered title; a row with no entered type gets an empty
        // type_level.
        out.questions.push_back({titles[i], text, types.value(i)});
    }
    out.ok = true;
    return out;
}

// Example: "[Transform]\nenabled=TRUE\nlength=2" gives {"paraphrase_enabled": true,
// "length_level": 2}. A sample without the block gives {}.
ojson transformation_from_sample(const QString& sample) {
    ojson out = ojson::object();
    const qsizetype at = transform_block_at(sample);
    if (at < 0) return out;
    // Skips the eleven characters of "[Transform]"; every following line to the end of the sample
    // is read.
    const QStringList lines = sample.mid(at + 11).split(QLatin1Char('\n'));
    auto whole = [](const QString& v) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok) throw std::invalid_argument(decimal_text::not_a_whole_number(v).toStdString());
        return n;
    };
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without "=" and unknown keys are ignored; a repeated key overwrites the earlier
        // value.
        if (eq < 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QStringLiteral("enabled"))
            out["paraphrase_enabled"] = value.toLower() == QStringLiteral("true");
        else if (key == QStringLiteral("difficulty"))
            out["difficulty_level"] = whole(value);
        else if (key == QStringLiteral("length"))
            out["length_level"] = whole(value);
        else if (key == QStringLiteral("content_change"))
            out["content_change_mode"] = whole(value);
    }
    return out;
}

}  // namespace mocktest
