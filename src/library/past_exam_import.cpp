/*
 * Turns the server's yearly question banks into listings and set-sheet rows. read_bank parses a
 * downloaded workbook's 대기열 into rows of text cells. The listing functions filter those rows and
 * drop repeated ids, and the order functions return a permutation for sorting a list.
 * write_set_rows appends the chosen rows to a 기출문제세트 sheet in the form set_row builds. fetch_years
 * and download_bank make the network requests; apart from them, only write_set_rows changes
 * anything outside its return value, namely the workbook it is given.
 */
#include "library/past_exam_import.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "platform/xlsx/workbook.h"

namespace library {

namespace {
// The only sheet read_bank reads; a bank without it comes back as NoSheet.
const QString kQueue = QStringLiteral("대기열");
// Every row read_bank builds starts at this width, including the empty rows it pads in for gaps,
// so the A-N slots that set_row copies always exist.
constexpr int kBankColumns = 14;  // A-N
}  // namespace

const QStringList& past_exam_types() {
    // Allocated once and never deleted, so the returned reference stays valid for the whole run,
    // static destruction included.
    static const auto& types = *new QStringList{
        QStringLiteral("목적"), QStringLiteral("심경"), QStringLiteral("주장"), QStringLiteral("함축의미"),
        QStringLiteral("요지"), QStringLiteral("주제"), QStringLiteral("제목"), QStringLiteral("도표"),
        QStringLiteral("일치"), QStringLiteral("안내문"), QStringLiteral("어법"), QStringLiteral("어휘"),
        QStringLiteral("빈칸추론"), QStringLiteral("무관한 문장"), QStringLiteral("순서"), QStringLiteral("삽입"),
        QStringLiteral("요약"), QStringLiteral("장문독해1"), QStringLiteral("장문독해2")};
    return types;
}

// A zero from grade_number gives the empty code; any other number n gives "고n", so 1 gives "고1".
QString grade_code(const QString& grade) {
    const int n = grade_number(grade);
    return n ? QStringLiteral("고%1").arg(n) : QString();
}

QString rate_text(const QString& h) {
    bool ok = false;
    const double v = h.trimmed().toDouble(&ok);
    // Worked values: "0.125" gives 12.5, which rounds to 12 ("12%"); "0.375" gives 37.5, which
    // rounds to 38 ("38%").
    const double percent = std::nearbyint(v * 100.0);  // an exact half to the even neighbour
    // A cell that does not parse, a blank one included, comes back exactly as given. isfinite
    // rejects a parsed infinity or NaN, and also an H so large that ×100 overflows.
    if (!ok || !std::isfinite(percent)) return h;
    // up to six digits as they stand, an absurd rate in six significant digits with its power
    // of ten ("1e+302%"), never hundreds of digits; + 0.0 turns -0 into 0
    return QString::number(percent + 0.0, 'g', 6) + u'%';
}

// Only the [해설] line depends on E having text. The other four lines are always present, with empty
// values when their cells are empty. [정답률] shows the raw H cell, not rate_text.
QString compose_explanation(const BankRow& row) {
    QStringList lines;
    if (!cell(row, 4).isEmpty()) lines << QStringLiteral("[해설] ") + cell(row, 4);
    lines << QStringLiteral("[해석] ") + cell(row, 5);
    QStringList vocab;
    // G holds one entry per line. Blank lines and surrounding spaces are dropped, so "a\n\n b "
    // becomes "a / b".
    for (const QString& l : cell(row, 6).split(u'\n')) {
        const QString t = l.trimmed();
        if (!t.isEmpty()) vocab << t;
    }
    lines << QStringLiteral("[어휘] ") + vocab.join(QStringLiteral(" / "));
    lines << QStringLiteral("[정답률] ") + cell(row, 7);
    lines << QStringLiteral("[선지 선택 비율] ①: %1 ②: %2 ③: %3 ④: %4 ⑤: %5")
                 .arg(cell(row, 8), cell(row, 9), cell(row, 10), cell(row, 11), cell(row, 12));
    return lines.join(u'\n');
}

// For example, ("24-03-고1-18", "빈칸추론") gives "24-03-고1-18 // 빈칸추론_Normal".
QString set_row_key(const QString& id, const QString& type) { return id + QStringLiteral(" // ") + type + QStringLiteral("_Normal"); }

QStringList set_row(const BankRow& row) {
    // All the bank's cells are copied, those past N included, so B-D and F onwards carry over
    // unchanged. Padding to five makes out[4] exist even for a short row.
    QStringList out = row;
    while (out.size() < 5) out << QString();
    out[0] = set_row_key(cell(row, 0).trimmed(), cell(row, 13));
    out[4] = compose_explanation(row);
    return out;
}

// Inverts set_row_key: "X // T_Normal" gives "X". A value without " // " is taken whole and
// trimmed. write_set_rows matches existing set rows against bank ids through this.
QString passage_id_of_key(const QString& a) {
    const qsizetype at = a.indexOf(QStringLiteral(" // "));
    return (at < 0 ? a : a.left(at)).trimmed();
}

QString preview_text(const BankRow& row) {
    return cell(row, 2) + QStringLiteral("\n\n정답: ") + cell(row, 3) + QStringLiteral("\n정답률: ") + rate_text(cell(row, 7)) +
           QStringLiteral("\n선지 선택 비율: ①: %1 ②: %2 ③: %3 ④: %4 ⑤: %5")
               .arg(cell(row, 8), cell(row, 9), cell(row, 10), cell(row, 11), cell(row, 12));
}

// Worked example for year "2024" and code "고1": "24-03-고1-18" gives 3, while "24-3-고1-18" (one
// digit) and "23-03-고1-18" (another year) are skipped. Each month is kept once and sorted as a
// number, so 3 comes before 11.
QStringList bank_months(const std::vector<BankRow>& rows, const QString& year, const QString& code) {
    static const auto& two_digits = *new QRegularExpression(QStringLiteral("^\\d\\d$"));
    QList<int> months;
    for (const BankRow& r : rows) {
        const QStringList parts = cell(r, 0).split(u'-');
        if (parts.size() < 3 || parts[0] != year.right(2) || parts[2] != code) continue;
        if (!two_digits.match(parts[1]).hasMatch()) continue;
        const int m = parts[1].toInt();
        if (!months.contains(m)) months << m;
    }
    std::sort(months.begin(), months.end());
    QStringList out;
    for (int m : months) out << QString::number(m);
    return out;
}

// For year "2024", a month whose text reduces to "3", and grade "1학년", the result is "24-03-고1".
// Any non-digit month text gives the empty prefix.
QString whole_exam_prefix(const QString& year, const QString& month_text, const QString& grade) {
    const QString m = month_of_label(month_text).trimmed();
    static const auto& digits = *new QRegularExpression(QStringLiteral("^\\d+$"));
    if (!digits.match(m).hasMatch()) return {};
    return year.right(2) + u'-' + QStringLiteral("%1").arg(m.toInt(), 2, 10, QLatin1Char('0')) + u'-' + grade_code(grade);
}

// Both inserted parts are escaped, so they match literally; the pattern is rebuilt on each call.
// "24-03-고1-41~42" matches year 2024 with code 고1, but "24-03-고1-18a" does not.
bool is_question_id_of(const QString& id, const QString& year, const QString& code) {
    const QRegularExpression re(QStringLiteral("^%1-\\d\\d-%2-\\d+(~\\d+)?$")
                                    .arg(QRegularExpression::escape(year.right(2)), QRegularExpression::escape(code)));
    return re.match(id).hasMatch();
}

namespace {

// Keeps the first row of each id in sheet order. Ids are compared untrimmed. Every later repeat is
// added to duplicates, so an id met three times is listed there twice.
BankListing list_rows(const std::vector<BankRow>& bank, const std::function<bool(const BankRow&)>& wanted) {
    BankListing out;
    QSet<QString> seen;
    for (const BankRow& r : bank) {
        if (!wanted(r)) continue;
        const QString id = cell(r, 0);
        if (seen.contains(id)) {
            out.duplicates << id;
            continue;
        }
        seen.insert(id);
        out.rows.push_back(r);
    }
    return out;
}

}  // namespace

BankListing list_whole_exam(const std::vector<BankRow>& bank, const QString& prefix) {
    // An empty prefix lists nothing, rather than matching every row.
    return list_rows(bank, [&](const BankRow& r) { return !prefix.isEmpty() && cell(r, 0).startsWith(prefix); });
}

BankListing list_by_type(const std::vector<BankRow>& bank, const QString& year, const QString& grade, const QString& type) {
    const QString code = grade_code(grade);
    // Both the id pattern for the year and grade and an exact match of column N with the type text
    // are required.
    return list_rows(bank, [&](const BankRow& r) { return is_question_id_of(cell(r, 0), year, code) && cell(r, 13) == type; });
}

// Returns positions, not ids. For ["b","a","c"] ascending gives [1,0,2]. Comparison is by code
// unit, so "…-18" sorts before "…-2". Equal ids keep their current order.
std::vector<int> order_by_id(const QStringList& ids, bool ascending) {
    std::vector<int> order(static_cast<size_t>(ids.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(ids[a], ids[b], Qt::CaseSensitive);
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

std::vector<int> order_by_rate(const QStringList& rates, bool ascending) {
    std::vector<int> filled, blank;
    // Blank cells are set aside before the sort and appended afterwards in their old order, so
    // they end last in both directions.
    for (int i = 0; i < rates.size(); ++i) (rates[i].trimmed().isEmpty() ? blank : filled).push_back(i);
    auto value = [&](int i) {
        bool ok = false;
        QString t = rates[i];
        t.remove(u'%');
        const double v = t.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    };
    // For ["50%", "", "12%"], ascending gives [2,0,1] and descending gives [0,2,1]. A non-blank
    // cell that is not a number sorts as 0.
    std::stable_sort(filled.begin(), filled.end(),
                     [&](int a, int b) { return ascending ? value(a) < value(b) : value(a) > value(b); });
    filled.insert(filled.end(), blank.begin(), blank.end());
    return filled;
}

QStringList existing_sets(const QStringList& sheet_names) {
    QStringList out;
    for (const QString& n : sheet_names)
        if (n.startsWith(kPastExamSetPrefix)) out << n;
    return out;
}

QString next_set_name(const QStringList& sheet_names) {
    // Returns the first free number. With 기출문제세트1 and 기출문제세트3 present it returns 기출문제세트2. The loop
    // ends because the finite list must miss some n.
    for (int n = 1;; ++n) {
        const QString name = kPastExamSetPrefix + QString::number(n);
        if (!sheet_names.contains(name)) return name;
    }
}

QString bank_file_for_id(const QString& id) {
    // "24-03-고1-18" gives "2024.xlsx". Only the part count is checked; the first part is used as
    // written.
    const QStringList parts = id.split(u'-');
    if (parts.size() < 4) return {};
    return QStringLiteral("20") + parts[0] + QStringLiteral(".xlsx");
}

QStringList parse_years(const http::Response& reply) {
    const QStringList fallback{QStringLiteral("2024"), QStringLiteral("2023")};
    // Falls back on a non-200 status, an unparsable or non-object body, a missing "years" array,
    // or an array with no strings. Non-string entries are skipped.
    if (reply.status != 200) return fallback;
    const nlohmann::json j = reply.json_or_discarded();
    if (j.is_discarded() || !j.is_object() || !j.contains("years") || !j["years"].is_array()) return fallback;
    QStringList years;
    for (const auto& y : j["years"])
        if (y.is_string()) years << QString::fromStdString(y.get<std::string>());
    return years.isEmpty() ? fallback : years;
}

QStringList fetch_years(const QString& base_url, double timeout_seconds) {
    try {
        http::Client client;
        // The first time value is capped at 10 seconds, and the second is the full
        // timeout_seconds.
        return parse_years(client.get(base_url.toStdString() + "/list_excel_files", {},
                                      http::Timeouts::seconds(std::min(timeout_seconds, 10.0), timeout_seconds),
                                      kMaxListingBytes));
    } catch (const std::exception& e) {
        // A thrown request error is logged to stdout and a default response is parsed in its
        // place, so the caller gets a year list rather than an exception.
        std::fprintf(stdout, "[past exams] year list failed: %s\n", e.what());
        std::fflush(stdout);
        return parse_years(http::Response{});
    }
}

CachedFile download_bank(const QString& base_url, const QString& file_name, const LibraryAuth& auth) {
    // The name is checked before any request is made. A refused name yields no file, just as a
    // server miss does, so fetch_bank treats both as not fetched.
    if (!is_safe_file_name(file_name)) {
        std::fprintf(stdout, "[past exams] refused file name: %s\n", file_name.toUtf8().constData());
        std::fflush(stdout);
        return {std::nullopt, 404};
    }
    return get_excel_file_cached(base_url.toStdString() + "/get_excel_file/" + http::url_encode(file_name.toStdString()),
                                 auth.headers, auth.params);
}

BankRead read_bank(const std::string& bytes) {
    BankRead out;
    try {
        auto wb = xlsx::Workbook::open_bytes(bytes, {.read_only = true});
        if (!wb->has_sheet(kQueue)) {
            out.outcome = BankRead::Outcome::NoSheet;
            return out;
        }
        xlsx::Sheet& sh = wb->sheet(kQueue);
        // Vector index r-1 stands for sheet row r. Used rows 2 and 5 give [empty, row 2, empty,
        // empty, row 5]. Empty rows after the last used row are not added.
        int next = 1;
        for (int r : sh.used_rows()) {
            // rows between used ones are empty rows of the sheet
            for (; next < r; ++next) out.rows.push_back(BankRow(kBankColumns));
            // A-N always, and the cells past N the row holds: only a row with a far cell is as
            // wide as that cell, the others are not widened to it
            BankRow row(kBankColumns);
            for (const xlsx::RowCell& c : sh.row_cells(r)) {
                // Columns are 1-based. A cell in column P (16) lands at index 15 and widens only
                // its own row to 16.
                const qsizetype i = c.column - 1;
                if (i >= row.size()) row.resize(i + 1);
                row[i] = c.value.to_text();
            }
            out.rows.push_back(std::move(row));
            next = r + 1;
        }
    } catch (const std::exception&) {
        // Any failure while opening or reading gives Unreadable with no rows, never a partial
        // read.
        out.outcome = BankRead::Outcome::Unreadable;
        out.rows.clear();
    }
    return out;
}

QStringList write_set_rows(xlsx::Workbook& wb, const QString& set_name, const std::vector<BankRow>& rows) {
    const bool existed = wb.has_sheet(set_name);
    xlsx::Sheet& sh = existed ? wb.sheet(set_name) : wb.append_sheet(set_name);
    QSet<QString> present;
    int next = 1;
    // For an existing set, the ids already in column A are gathered through passage_id_of_key and
    // writing starts after max_row. A new sheet starts at row 1.
    if (existed) {
        next = sh.max_row() + 1;
        for (int r : sh.used_rows()) {
            const QString a = sh.text(r, 1);
            if (!a.trimmed().isEmpty()) present.insert(passage_id_of_key(a));
        }
    }
    QStringList duplicates;
    for (const BankRow& row : rows) {
        const QString id = cell(row, 0).trimmed();
        // Ids are compared trimmed. Each written id joins present, so a repeat within rows is also
        // returned as a duplicate.
        if (present.contains(id)) {
            duplicates << id;
            continue;
        }
        const QStringList values = set_row(row);
        for (int c = 0; c < values.size(); ++c)
            if (!values[c].isEmpty()) sh.set_text(next, c + 1, values[c]);
        present.insert(id);
        ++next;
    }
    return duplicates;
}

}  // namespace library
