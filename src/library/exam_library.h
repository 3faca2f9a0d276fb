// The server's exam library as the import dialogs see it: the listing
// (/list_excel_files_tolvex), the grade, year and month menus made from it, the names of the
// exam workbooks, and their authorised download through the download cache.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "library/excel_cache.h"
#include "platform/http_client.h"

class UserSession;

namespace library {

// One exam of the listing.
struct LibraryEntry {
    QString grade;  // "1학년", "2학년", "3학년"
    QString year;   // "2024"
    QString month;  // "3"
};

inline const QStringList kGrades{QStringLiteral("1학년"), QStringLiteral("2학년"), QStringLiteral("3학년")};

// The reply's entries; an entry lacking text grade, year or month is skipped. A reply that
// is not status 200 or not a JSON object with a "files" array gives none.
std::vector<LibraryEntry> parse_listing(const http::Response& reply);
// The most a listing reply (this one and the past exams' year list) may bring.
inline constexpr std::size_t kMaxListingBytes = std::size_t{4} << 20;

// GET base + /list_excel_files_tolvex (no header, no query) with a total time-out; a failed
// request (a reply past kMaxListingBytes included) gives none and one diagnostic line on
// standard output.
std::vector<LibraryEntry> fetch_listing(const QString& base_url, double timeout_seconds = 30.0,
                                        std::shared_ptr<http::Transport> transport = nullptr);

// The grade's distinct years, newest first (sorted as text, descending).
QStringList years_for(const std::vector<LibraryEntry>& entries, const QString& grade);
// The grade and year's distinct months that are all digits, by number ascending.
QStringList months_for(const std::vector<LibraryEntry>& entries, const QString& grade, const QString& year);
// "3" -> "3월"; the digits of a menu text ("3월" -> "3").
QString month_label(const QString& month);
QString month_of_label(const QString& label);
// The choice kept from before when still offered, else the first; empty for an empty list.
QString keep_or_first(const QStringList& offered, const QString& before);

// "1학년" -> 1 (0 for anything else).
int grade_number(const QString& grade);
// The passage import's YY-MM-gN.xlsx: the year's last two characters, the month with two
// digits, the grade number.
QString passage_file_name(const QString& year, const QString& month, const QString& grade);
// The variant import's YY-M-gN.xlsx: the month exactly as the menu shows it without "월".
QString variant_file_name(const QString& year, const QString& month_text, const QString& grade);
// False for a name holding "/", "\" or "..": such a name is never requested.
bool is_safe_file_name(const QString& name);

// The download's authorisation: with a token the header "Authorization: Bearer …" and the
// query parameters username (when set) and user_role (the roles joined by ", ", when any);
// without a token neither.
struct LibraryAuth {
    http::Headers headers;
    QueryParams params;
};
LibraryAuth library_auth(const UserSession& session);

// GET base + /get_excel_file_tolvex/<name> (the name percent-encoded as one segment) through
// the cache. An unsafe name is never requested and gives (nothing, 404).
CachedFile download_library_file(const QString& base_url, const QString& file_name, const LibraryAuth& auth);

}  // namespace library
