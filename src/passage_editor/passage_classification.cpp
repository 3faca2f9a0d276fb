/*
 * Turns pasted raw text into preview rows of passage id and text, and checks those rows.
 * prepare_lines first cleans and filters the lines, then classify_passages hands them to
 * whole_passages, by_paragraph or by_limit according to the mode. Modes 2 and 3 decide titles
 * through TitleTest, which uses either the automatic word and punctuation rule or the hand-typed
 * prefixes. A failing classification clears the rows and leaves only the error text, and
 * row_has_error and save_check_lines apply the 50 to 700 word range to the finished rows.
 */
#include "passage_editor/passage_classification.h"

#include <QHash>
#include <optional>

#include "workbook/copymanager.h"

namespace passage_editor {

namespace {

// The text is trimmed before parsing, so " 20 " gives 20, while "abc" or an empty box gives the
// fallback.
int whole_number_or(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool starts_with_any(const QString& line, const QStringList& prefixes) {
    for (const QString& p : prefixes)
        if (line.startsWith(p)) return true;
    return false;
}

// Lines are joined with single line breaks and no trailing break, so an empty list gives an empty
// string.
QString trim_each_line(const QStringList& lines) {
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i) out += u'\n';
        out += lines[i].trimmed();
    }
    return out;
}

// The title test of modes 2 and 3: the automatic rule, or the prefixes typed by hand.
struct TitleTest {
    const ClassifyOptions& options;
    QStringList manual_prefixes;
    bool manual;
    explicit TitleTest(const ClassifyOptions& o)
        : options(o), manual(o.title_rule == ClassifyOptions::Manual) {
        if (manual) manual_prefixes = trimmed_list(o.title_prefix_text);
    }
    bool operator()(const QString& line) const {
        return manual ? starts_with_any(line, manual_prefixes) : is_title(line, options);
    }
};

// A title ends the passage before it and starts the next one, whose id is the title line with tabs
// removed. In manual mode an empty prefix list falls back to the automatic rule, which TitleTest
// does not do.
ClassifyResult whole_passages(const QStringList& lines, const ClassifyOptions& o) {
    const QStringList prefixes =
        o.title_rule == ClassifyOptions::Manual ? trimmed_list(o.title_prefix_text) : QStringList();
    auto title = [&](const QString& line) {
        return prefixes.isEmpty() ? is_title(line, o) : starts_with_any(line, prefixes);
    };
    ClassifyResult r;
    std::optional<QString> current;
    QStringList paragraph;
    for (const QString& line : lines) {
        // Two titles in a row still push a row for the first, with empty text, which the preview
        // later marks red.
        if (title(line)) {
            if (current) {
                r.rows.push_back({*current, trim_each_line(paragraph)});
                paragraph.clear();
            }
            current = QString(line).remove(u'\t');
        } else {
            paragraph << line;
        }
    }
    // A last title with no lines after it gives no row.
    if (current && !paragraph.isEmpty()) r.rows.push_back({*current, trim_each_line(paragraph)});
    if (r.rows.empty()) r.error = kNoTitleError;
    return r;
}

// Works in two passes. The first counts the non-title lines under each title text, and repeated
// titles add to one shared count because insert keeps the stored value. The second pass emits one
// row per line and numbers the ids only when that count exceeds one, so "3." over three lines
// gives "3. (1)" to "3. (3)", and over one line gives just "3.".
ClassifyResult by_paragraph(const QStringList& lines, const ClassifyOptions& o) {
    const TitleTest title(o);
    std::vector<bool> is_title_line(static_cast<size_t>(lines.size()));
    QHash<QString, int> counts;
    {
        std::optional<QString> current;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (title(lines[i])) {
                is_title_line[static_cast<size_t>(i)] = true;
                current = lines[i];
                counts.insert(lines[i], counts.value(lines[i], 0));
            } else if (current) {
                ++counts[*current];
            }
        }
    }
    ClassifyResult r;
    std::optional<QString> current;
    int k = 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (is_title_line[static_cast<size_t>(i)]) {
            current = lines[i];
            k = 1;
            continue;
        }
        // A body line before any title fails the whole classification.
        if (!current) {
            r.rows.clear();
            r.error = kFirstTitleError;
            return r;
        }
        const QString id = counts.value(*current) > 1 ? QStringLiteral("%1 (%2)").arg(*current, QString::number(k)) : *current;
        r.rows.push_back({id, lines[i].trimmed()});
        ++k;
    }
    if (r.rows.empty()) r.error = kNoTitleError;
    return r;
}

ClassifyResult by_limit(const QStringList& lines, const ClassifyOptions& o) {
    const TitleTest title(o);
    const int limit = o.chunk_limit();
    const qsizetype n = lines.size();
    std::vector<bool> t(static_cast<size_t>(n));
    std::vector<int> words(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        t[static_cast<size_t>(i)] = title(lines[i]);
        words[static_cast<size_t>(i)] = count_words(lines[i]);
    }
    struct Record {
        std::optional<QString> title;
        std::optional<QString> text;
        QString number;
    };
    std::vector<Record> records;
    bool any_title = false;
    int p = 0;
    qsizetype i = 0;
    while (i < n) {
        if (t[static_cast<size_t>(i)]) {
            any_title = true;
            records.push_back({lines[i], std::nullopt, {}});
            p = 0;
            qsizetype j = i + 1;
            while (j < n && !t[static_cast<size_t>(j)]) ++j;
            if (j - (i + 1) == 1) {
                records.push_back({lines[i], lines[i + 1].trimmed(), {}});
                i += 2;
            } else {
                i += 1;
            }
            continue;
        }
        const int s = p + 1;
        QStringList chunk{lines[i]};
        qsizetype last = i;
        long long count = words[static_cast<size_t>(i)];
        ++p;
        while (last < n - 1 && count < limit && !t[static_cast<size_t>(last + 1)]) {
            ++last;
            chunk << lines[last];
            count += words[static_cast<size_t>(last)];
            ++p;
        }
        const int e = p;
        records.push_back({std::nullopt, trim_each_line(chunk),
                           s == e ? QStringLiteral("(%1)").arg(s) : QStringLiteral("(%1-%2)").arg(s).arg(e)});
        i = last + 1;
    }
    ClassifyResult r;
    std::optional<QString> current;
    // Title records only set the current title; records with text become rows, and a chunk met
    // before any title fails the whole result.
    for (const Record& rec : records) {
        if (rec.title) current = rec.title;
        if (!rec.text) continue;
        if (!current) {
            r.rows.clear();
            r.error = kFirstTitleError;
            return r;
        }
        r.rows.push_back({(*current + u' ' + rec.number).trimmed(), *rec.text});
    }
    if (!any_title) {
        r.rows.clear();
        r.error = kNoTitleError;
    }
    return r;
}

}  // namespace

// Defaults are 150 words per chunk and 10 as the title word bound.
int ClassifyOptions::chunk_limit() const { return whole_number_or(chunk_limit_text, 150); }
int ClassifyOptions::title_limit() const { return whole_number_or(title_limit_text, 10); }

QStringList trimmed_list(const QString& box_text) {
    QStringList out;
    for (const QString& line : box_text.trimmed().split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

// Unlike trimmed_list, inner lines keep their spaces, but the whole text is trimmed first, so the
// first line's leading and the last line's trailing spaces are lost.
QStringList as_typed_list(const QString& box_text) {
    QStringList out;
    for (const QString& line : box_text.trimmed().split(u'\n'))
        if (!line.trimmed().isEmpty()) out << line;
    return out;
}

QString normalize_quotations(QString line) {
    for (QChar& c : line) {
        switch (c.unicode()) {
        case 0x201C:
        case 0x201D:
            c = u'"';
            break;
        case 0x2018:
        case 0x2019:
        case u'`':
            c = u'\'';
            break;
        default:
            break;
        }
    }
    return line;
}

// The word test is strict, so with the default limit of 10 a title has at most 9 words, and each
// enabled ending check can reject it first.
bool is_title(const QString& line, const ClassifyOptions& o) {
    const QString t = line.trimmed();
    if (o.not_ending_period && t.endsWith(u'.')) return false;
    if (o.not_ending_exclaim && t.endsWith(u'!')) return false;
    if (o.not_ending_question && t.endsWith(u'?')) return false;
    return count_words(t) < o.title_limit();
}

QStringList get_allowed_prefixes(const ClassifyOptions& o) {
    QStringList prefixes = trimmed_list(o.korean_exception_text);
    if (o.title_rule == ClassifyOptions::Manual) prefixes << trimmed_list(o.title_prefix_text);
    return prefixes;
}

// Only the first UTF-16 unit is checked against the Hangul syllable block U+AC00 to U+D7AF.
bool is_korean_unless_allowed(const QString& line, const QStringList& prefixes) {
    if (line.isEmpty()) return false;
    const char16_t first = line.front().unicode();
    if (first < 0xAC00 || first > 0xD7AF) return false;
    return !starts_with_any(line, prefixes);
}

// Line breaks are unified before splitting, so CRLF and lone CR texts split alike. Blank lines and
// lines whose trimmed form starts with "→" or an extra-drop prefix are dropped, and the kept lines
// go on untrimmed.
QStringList prepare_lines(const QString& text, const ClassifyOptions& o) {
    QString cleaned = clean_pasted_text(text);
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList dropped{QStringLiteral("→")};
    dropped << as_typed_list(o.extra_drop_text);
    const QStringList keeping = o.drop_korean ? get_allowed_prefixes(o) : QStringList();
    QStringList out;
    for (const QString& line : cleaned.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.isEmpty() || starts_with_any(t, dropped)) continue;
        QString kept = normalize_quotations(line);
        if (o.drop_korean && is_korean_unless_allowed(kept, keeping)) continue;
        out << kept;
    }
    return out;
}

ClassifyResult classify_passages(const QString& text, const ClassifyOptions& options) {
    const QStringList lines = prepare_lines(text, options);
    // Any mode other than 2 or 3 falls to the whole-passage cut.
    switch (options.mode) {
    case ClassifyOptions::ByParagraph:
        return by_paragraph(lines, options);
    case ClassifyOptions::ByLimit:
        return by_limit(lines, options);
    default:
        return whole_passages(lines, options);
    }
}

// Both values are trimmed first: exactly one being empty is an error, both empty is fine, and
// otherwise a text of 50 to 700 words inclusive passes.
bool row_has_error(const QString& id, const QString& text) {
    const QString i = id.trimmed();
    const QString t = text.trimmed();
    if (i.isEmpty() != t.isEmpty()) return true;
    if (t.isEmpty()) return false;
    const int w = count_words(t);
    return w < kMinWords || w > kMaxWords;
}

// Rows are numbered from 1 in the messages. Rows with empty text skip the length lines, and exempt
// accounts skip only the length lines, not the missing id or text lines.
QStringList save_check_lines(const std::vector<PreviewRow>& rows, bool word_limit_exempt) {
    QStringList lines;
    int row_idx = 0;
    for (const PreviewRow& row : rows) {
        ++row_idx;
        const QString id = row.id.trimmed();
        const QString text = row.text.trimmed();
        if (!id.isEmpty() && text.isEmpty())
            lines << QStringLiteral("• 행 %1: 지문번호 '%2'에 지문 내용이 없습니다.").arg(QString::number(row_idx), id);
        else if (id.isEmpty() && !text.isEmpty())
            lines << QStringLiteral("• 행 %1: 지문 내용은 있지만 지문번호가 없습니다.").arg(row_idx);
        if (text.isEmpty() || word_limit_exempt) continue;
        const int w = count_words(text);
        if (w < kMinWords)
            lines << QStringLiteral("• 행 %1: 지문번호 '%2'의 지문이 너무 짧습니다 (현재 %3단어, 50단어 이상 필요)")
                         .arg(QString::number(row_idx), id, QString::number(w));
        else if (w > kMaxWords)
            lines << QStringLiteral("• 행 %1: 지문번호 '%2'의 지문이 너무 깁니다 (현재 %3단어, 700단어 이하 필요)")
                         .arg(QString::number(row_idx), id, QString::number(w));
    }
    return lines;
}

}  // namespace passage_editor
