/*
 * Implements the exam library's listing and download helpers. fetch_listing requests the listing
 * and hands the reply to parse_listing, whose entries feed years_for, months_for and keep_or_first
 * to fill the dialogs' menus. passage_file_name and variant_file_name turn a grade, year and month
 * into a workbook name. download_library_file refuses unsafe names, then fetches through the cache
 * with library_auth's headers and parameters. No state is kept between calls.
 */
#include "library/exam_library.h"

#include <QSet>
#include <algorithm>
#include <cstdio>

#include "account/loginwindowapp.h"

namespace library {

namespace {

// Empty text is not digits, so an empty month is neither offered in months_for nor zero-padded;
// only ASCII 0–9 count.
bool all_digits(const QString& s) {
    if (s.isEmpty()) return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

std::vector<LibraryEntry> parse_listing(const http::Response& reply) {
    std::vector<LibraryEntry> out;
    // A non-200 reply gives no entries and, unlike a non-JSON body, prints nothing.
    if (reply.status != 200) return out;
    const nlohmann::json j = reply.json_or_discarded();
    if (j.is_discarded()) {
        std::fputs("[exam library] the listing is not JSON\n", stdout);
        std::fflush(stdout);
        return out;
    }
    if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) return out;
    for (const auto& f : j["files"]) {
        if (!f.is_object()) continue;
        // A key whose value is not a string, such as "year": 2024 as a number, counts as missing,
        // so its entry is skipped.
        auto text = [&](const char* k) -> std::optional<QString> {
            auto it = f.find(k);
            if (it == f.end() || !it->is_string()) return std::nullopt;
            return QString::fromStdString(it->get<std::string>());
        };
        auto g = text("grade"), y = text("year"), m = text("month");
        if (!g || !y || !m) continue;
        out.push_back({*g, *y, *m});
    }
    return out;
}

std::vector<LibraryEntry> fetch_listing(const QString& base_url, double timeout_seconds,
                                        std::shared_ptr<http::Transport> transport) {
    try {
        http::Client client(std::move(transport));
        // The first time-out is capped at ten seconds: the default 30 gives (10, 30), while a
        // short test value of 2 gives (2, 2).
        http::Response r = client.get(base_url.toStdString() + "/list_excel_files_tolvex", {},
                                      http::Timeouts::seconds(std::min(timeout_seconds, 10.0), timeout_seconds),
                                      kMaxListingBytes);
        // Any exception the client throws, an over-long reply included, lands in the catch below
        // and yields an empty listing.
        return parse_listing(r);
    } catch (const std::exception& e) {
        std::fprintf(stdout, "[exam library] listing failed: %s\n", e.what());
        std::fflush(stdout);
        return {};
    }
}

QStringList years_for(const std::vector<LibraryEntry>& entries, const QString& grade) {
    QStringList years;
    for (const auto& e : entries)
        if (e.grade == grade && !years.contains(e.year)) years << e.year;
    // Descending text order puts "2024" before "2023", since four-digit years compare as numbers
    // would.
    std::sort(years.begin(), years.end(), [](const QString& a, const QString& b) { return a > b; });
    return years;
}

QStringList months_for(const std::vector<LibraryEntry>& entries, const QString& grade, const QString& year) {
    QStringList months;
    for (const auto& e : entries)
        if (e.grade == grade && e.year == year && all_digits(e.month) && !months.contains(e.month)) months << e.month;
    std::stable_sort(months.begin(), months.end(),
                     [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    return months;
}

QString month_label(const QString& month) { return month + QStringLiteral("월"); }

QString month_of_label(const QString& label) {
    QString m = label;
    if (m.endsWith(QStringLiteral("월"))) m.chop(1);
    return m;
}

QString keep_or_first(const QStringList& offered, const QString& before) {
    if (offered.isEmpty()) return {};
    return offered.contains(before) ? before : offered.first();
}

int grade_number(const QString& grade) {
    // indexOf gives -1 for an unknown grade, mapped to 0; "1학년" at index 0 becomes 1.
    const int i = static_cast<int>(kGrades.indexOf(grade));
    return i < 0 ? 0 : i + 1;
}

QString passage_file_name(const QString& year, const QString& month, const QString& grade) {
    QString mm = month;
    // Example: year "2024", month "3", grade "2학년" gives "24-03-g2.xlsx"; a non-digit month stays
    // unpadded.
    if (all_digits(mm) && mm.size() < 2) mm = QStringLiteral("0") + mm;
    return year.right(2) + u'-' + mm + u'-' + u'g' + QString::number(grade_number(grade)) + QStringLiteral(".xlsx");
}

QString variant_file_name(const QString& year, const QString& month_text, const QString& grade) {
    // Example: "2024", "3월", "2학년" gives "24-3-g2.xlsx", with the month left unpadded.
    return year.right(2) + u'-' + month_of_label(month_text) + u'-' + u'g' + QString::number(grade_number(grade)) +
           QStringLiteral(".xlsx");
}

bool is_safe_file_name(const QString& name) {
    // The ".." test is a substring match, so "a..b.xlsx" is also refused.
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."));
}

LibraryAuth library_auth(const UserSession& session) {
    LibraryAuth a;
    const std::optional<QString> token = session.user_token();
    // Without a non-empty token neither headers nor parameters are sent, even when a username is
    // set.
    if (!token || token->isEmpty()) return a;
    a.headers.emplace_back("Authorization", "Bearer " + token->toStdString());
    if (auto name = session.username(); name && !name->isEmpty()) a.params.emplace_back("username", name->toStdString());
    const QStringList roles = session.user_role();
    if (!roles.isEmpty()) a.params.emplace_back("user_role", roles.join(QStringLiteral(", ")).toStdString());
    return a;
}

CachedFile download_library_file(const QString& base_url, const QString& file_name, const LibraryAuth& auth) {
    if (!is_safe_file_name(file_name)) {
        std::fprintf(stdout, "[exam library] refused file name: %s\n", file_name.toUtf8().constData());
        std::fflush(stdout);
        // Status 404 lets callers treat a refused name like a missing file, with no request made.
        return {std::nullopt, 404};
    }
    const std::string url =
        base_url.toStdString() + "/get_excel_file_tolvex/" + http::url_encode(file_name.toStdString());
    return get_excel_file_cached(url, auth.headers, auth.params);
}

}  // namespace library
