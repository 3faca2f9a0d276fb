// Internals shared by the files of the .xlsx layer.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/ooxml/xml.h"
#include "platform/xlsx/workbook.h"

namespace xlsx::detail {

// ---- XML helpers (element names are compared without their namespace prefix) -----
using ooxml::attr_local;
using ooxml::child;
using ooxml::append_element_text;
using ooxml::element_text;
using ooxml::local_name;
using ooxml::prefix_of;
using ooxml::serialize;
using ooxml::serialize_to;
// Parses a part; throws BadPart naming the part.
void parse_part(pugi::xml_document& doc, std::string_view data, const std::string& part_name);
// The package layer's error as ours (a package without its main part is not a workbook).
Error from_package_error(const ooxml::Error& e);

// ---- cells -------------------------------------------------------------------
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
// "B12" -> (12, 2); false when it is not a cell reference.
// True for a reference shaped like a cell's ("XFE1", "A1048577") whose row or column lies
// beyond the sheet's limits.
bool ref_beyond_limits(const char* ref);
// "B12" -> (12, 2); false when it is not a cell reference.
bool parse_ref(const char* ref, int& row, int& column);
QString cell_ref(int row, int column);
// The same into `out` (room for 32), zero-ended; returns its length.
size_t cell_ref_chars(int row, int column, char* out);
// UTF-8 as a QString, a byte-order mark at its start kept as the character it is (Qt's
// own conversion drops it).
QString text_from_utf8(std::string_view utf8);
// Decodes the _xHHHH_ escapes of OOXML strings (a text element, a cell's stored value).
QString unescape_ooxml(const QString& s);
// A text as UTF-8 for a text element, escaped so that it reads back as the same text:
// each character XML cannot hold (control characters but tab, line feed and carriage
// return; U+FFFE, U+FFFF; a surrogate without its pair) as _xHHHH_, and the underscore
// of what would read as an escape as _x005F_.
QByteArray escape_ooxml(const QString& text);
// The concatenated text of a <si> or <is> element (rich-text runs joined, phonetic runs left out).
QString string_item_text(pugi::xml_node item);
// The same runs joined as the file's UTF-8, _xHHHH_ escapes left as written.
std::string string_item_utf8(pugi::xml_node item);
// Where the tag that starts at p ('<') ends, after its '>' (an attribute value may hold
// one, a document type's internal subset too), or null when it does not end before `end`.
const char* tag_close(const char* p, const char* end);
// The text of one <si> item given as its own XML text (prefix allowed, no namespace
// declarations needed); an item that does not parse reads as empty, and sets `ok` false
// when given.
QString decode_string_item(std::string_view xml, bool* ok = nullptr);
// Whether such an item parses (its text not decoded when it has the common shape).
bool string_item_parses(std::string_view xml);
// Python's repr of a double (shortest round trip; "18.0", "1e-05", "1e+16").
QString python_float_text(double value);
// The decimal text of a stored number ("18", "18.5").
QString number_text(const char* raw, bool* ok, double* value);
bool is_date_format_code(const QString& code);
bool is_builtin_date_format(int id);
// The code of a built-in date or time format (21: "h:mm:ss"); empty for any other id and
// for the East Asian dates, whose codes follow the locale.
QString builtin_date_format_code(int id);
// Whether a number format shows a date: its code when it has one, else its built-in id.
bool shows_date(const NumberFormat& format);
// What a date format's serial counts: a duration when it shows elapsed time ([h], [mm],
// [ss]), a time of day when it shows hours, minutes or seconds and no date (no year, day,
// era or month: "m" next to hours or seconds is minutes), else a date.
DateKind date_format_kind(const QString& code);
// False for serials no date can have (non-finite, before year 1, after 9999-12-31).
bool serial_is_date(double serial);
// Text of an Excel serial date: "YYYY-MM-DD HH:MM:SS" (a value in [0, 1) gives "HH:MM:SS");
// of a time of day, "HH:MM:SS" (its whole days are not shown); of a duration, its hours
// (two digits or more), minutes and seconds ("36:00:00", "-00:30:00", "123:00:00"). A
// fraction of a second follows as six digits after a dot ("00:00:01.500000").
QString serial_date_text(double serial, bool date1904, DateKind kind = DateKind::DateTime);
// Text of an ISO 8601 cell value of type "d".
QString iso_date_text(const QString& iso);
// The serial of an ISO 8601 cell value of type "d"; false when it is no date or time.
bool iso_date_serial(const QString& iso, bool date1904, double* serial);
bool has_illegal_characters(const QString& text);
// True when `utf8` is well-formed UTF-8 without a byte-order mark, holds only characters a
// cell may hold and no "_x" (where an escape could start): such a text is the same bytes
// after QString::fromUtf8(...).toUtf8(), so it can be copied without either.
bool is_plain_cell_text(std::string_view utf8);

}  // namespace xlsx::detail
