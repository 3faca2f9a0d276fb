// Our .xlsx package layer (libzip + pugixml): open a workbook writable or read-only, list
// and change its sheets, read typed cell values, write text cells, and save.
//
// A save rewrites only the parts that changed (the workbook part, its relationships and
// content types when sheets were added, removed, renamed or reordered; the styles when a
// wrap-text style was added; each sheet that was written) and copies every other entry of
// the package as stored, without decompressing it. The package layer (platform/ooxml)
// writes the new archive to a temporary file beside the old one and renames it over the
// old one, so a failed or interrupted save leaves the old file whole.
//
// Rows and columns are counted from 1 (A = 1). Sheets are parsed on first access.
// Not thread-safe: one Workbook belongs to one thread at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_version.h"

namespace ooxml {
class SizeBudget;
struct SaveSeams;
}  // namespace ooxml

namespace xlsx {

enum class ErrorKind {
    FileMissing,       // no file at the path
    PermissionDenied,  // the file exists but may not be read (or written on save)
    NotZip,            // not a zip archive, or a truncated/damaged one
    NotWorkbook,       // a zip, but no workbook inside (or its workbook part is broken)
    BadPart,           // a part of the workbook (a sheet, the shared strings...) does not parse
    IllegalCharacter,  // a formula holds a character the format cannot hold
    NoSuchSheet,       // a sheet name that the workbook does not have
    InvalidName,       // an empty, too long, duplicate or forbidden sheet name
    ReadOnly,          // a change or save on a workbook opened read-only
    WriteFailed,       // the new archive could not be written
    ChangedOnDisk,     // the file was changed on disk since it was read: the save wrote nothing
    Exists,            // an exclusive save_as found a file at the path: the save wrote nothing
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString& message);
    ErrorKind kind() const { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }
    // Kinds the project workbook treats as "not a valid Excel file".
    bool is_invalid_file() const {
        return kind_ == ErrorKind::NotZip || kind_ == ErrorKind::NotWorkbook || kind_ == ErrorKind::BadPart;
    }

private:
    ErrorKind kind_;
};

// What the number of a date cell counts, as its number format tells.
enum class DateKind {
    DateTime,   // a date, or a date and time: days from its workbook's epoch (1900 or 1904)
    TimeOfDay,  // a format showing a time and no date (h:mm:ss, h:mm AM/PM): a part of a day
    Duration,   // an elapsed-time format ([h]:mm:ss, [mm]:ss): a length of time in days
};

// A cell's number format as its workbook stores it: its id, and its code (a custom
// format's own; a built-in's as the format defines it; empty for a built-in whose code
// follows the locale, the East Asian dates).
struct NumberFormat {
    int id = 0;
    QString code;
};

// One cell's value as stored.
struct CellValue {
    enum class Type { Empty, String, Number, Boolean, Date, Error };
    Type type = Type::Empty;
    // String and Error: the text; Date: "YYYY-MM-DD HH:MM:SS", a time of day "HH:MM:SS", a
    // duration its hours, minutes and seconds ("36:00:00")
    QString text;
    double number = 0;  // Number and Date (the serial), Boolean (0 or 1)
    // Date: what the serial counts; only a date (DateTime) counts from an epoch and moves
    // when it goes into a workbook of the other date system
    DateKind date_kind = DateKind::DateTime;
    bool date1904 = false;  // Date: the serial counts from 1904, as its workbook's dates do
    NumberFormat format;    // Date: the number format it is shown with (id 0: none known)
    QString raw;        // the stored value text, as in the file
    QString formula;    // the formula without "=", when the cell has one (its value is then the cached one)

    bool is_empty() const { return type == Type::Empty; }
    // The display text: empty for an empty cell, the decimal text of a number ("18",
    // "18.5"), the date text, "True"/"False", the string itself.
    QString to_text() const;
};

// One cell of a row as stored, with its column.
struct RowCell {
    int column = 0;
    CellValue value;
};

// A cell's value as stored, for copying it into another sheet (Sheet::stored_cells,
// Sheet::set_stored). A plain text (an inline string without formula, well-formed and
// legal in a cell as it stands) keeps the file's UTF-8 bytes and is written back as those
// bytes, neither converted nor checked again; any other value is held as its CellValue.
class StoredValue {
public:
    bool is_empty() const { return !is_text_ && value_.is_empty(); }
    // The value as Sheet::cell() reads it (a text decoded here).
    CellValue value() const;
    QString to_text() const;
    // The length of its text in UTF-16 code units (what a cell's limit counts), told
    // without decoding a plain text; whether it passes n, told at once for most texts.
    qsizetype text_length() const;
    bool text_longer_than(qsizetype n) const;

private:
    friend class Sheet;
    bool is_text_ = false;
    std::string utf8_;  // the plain text
    CellValue value_;   // any other value
};

// One cell of a row as stored, with its column.
struct StoredCell {
    int column = 0;
    StoredValue value;
};

class Workbook;

class Sheet {
public:
    ~Sheet();
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    QString name() const;

    // The used range: the last row and column holding a cell element (a cell that was
    // emptied stays part of it). 0 for an empty sheet.
    int max_row() const;
    int max_column() const;

    CellValue cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).to_text(); }
    // Every row from 1 to max_row(), each with `columns` values (max_column() when 0).
    // Its memory follows max_row(): for a sheet from outside, prefer used_rows() + row().
    std::vector<std::vector<CellValue>> rows(int columns = 0) const;
    // The numbers of the rows holding at least one cell, ascending: work and memory follow
    // the cells that exist, never the highest row number.
    std::vector<int> used_rows() const;
    // One row's `columns` values (max_column() when 0).
    std::vector<CellValue> row(int row, int columns = 0) const;
    // Which of them are not empty, without reading the values.
    std::vector<bool> filled_columns(int row, int columns = 0) const;
    // The cells one row holds (an emptied cell included), ascending by column, and their
    // columns alone: work and memory follow the cells that exist, never the column of the
    // farthest one (a single cell in XFD is one entry, not 16,384).
    std::vector<RowCell> row_cells(int row) const;
    // The same cells for copying into another sheet with set_stored(), as values: a
    // formula cell gives its last stored result without the formula (none when no result
    // is stored), so a row moved elsewhere shows what it showed.
    std::vector<StoredCell> stored_cells(int row) const;
    std::vector<int> used_columns(int row) const;

    // Writes a text cell (an inline string). An empty text empties the cell. Every text
    // reads back as itself: a character XML cannot hold (a control character, a lone
    // surrogate) is written as the format escapes it (_x0001_), and so is the underscore of
    // a text that would read as such an escape ("_x0041_" is written "_x005F_x0041_").
    void set_text(int row, int column, const QString& text);
    // Typed writes: a number, a boolean, and a formula (without "=") with its cached value
    // (a string, number, boolean or error; an empty value writes the formula alone). A
    // formula holding a control character is refused (IllegalCharacter).
    void set_number(int row, int column, double value);
    void set_boolean(int row, int column, bool value);
    void set_formula(int row, int column, const QString& formula, const CellValue& cached = {});
    // Copies a value as read from another workbook: its type, and its formula when it has
    // one. A date, a time of day or a duration is written as its serial number in the number
    // format it was read with (a date without one in the built-in date and time format), so
    // it reads back as the same value shown the same way; a date's serial is counted in this
    // workbook's date system, a time's or duration's is never moved. A date stored as ISO
    // text goes back as that text.
    // (A number keeps the text the file wrote; an empty value clears only an existing cell.)
    void set_value(int row, int column, const CellValue& value);
    // Writes a value read by stored_cells() as set_value() writes its CellValue; a plain
    // text goes in as its bytes.
    void set_stored(int row, int column, const StoredValue& value);
    // Empties a cell: its value and formula go; the cell element and its style stay.
    void clear_cell(int row, int column);
    // Empties every cell from A1 to the used range's corner; rows are kept.
    void clear_used_range();
    // Removes every row and cell; column widths and other sheet settings stay.
    void remove_all_rows();
    // Replaces the sheet's rows with these texts from row 1 (remove_all_rows, then set_text).
    void replace_rows(const std::vector<QStringList>& rows);

    void set_wrap_text(int row, int column, bool wrap = true);
    void set_column_width(int column, double width);
    std::optional<double> column_width(int column) const;

private:
    friend class Workbook;
    struct Impl;
    explicit Sheet(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

struct OpenOptions {
    bool read_only = false;
    // Parse every sheet (and the shared strings) at open, so a sheet that does not parse
    // or holds cells beyond the sheet's limits fails the open (BadPart) instead of its
    // first read.
    bool verify_sheets = false;
    // A road holding several workbooks at once counts each one's inflated size against
    // one budget (ooxml::SizeBudget); a workbook over it fails the open (BadPart).
    ooxml::SizeBudget* budget = nullptr;
};

struct SaveOptions {
    // Also flush the file and its folder to disk (fsync), so the save survives a power
    // cut: for the end of a run and the teacher's own saves. Saving an unchanged workbook
    // durably flushes what is on disk.
    bool durable = false;
    // save_as only: write a new file, at a path nothing has (a file, a folder, a link),
    // else Exists, writing nothing; the name is taken atomically, so of two processes
    // saving to the same new name one gets Exists. save_as to the workbook's own path is
    // Exists too.
    bool exclusive = false;
    const ooxml::SaveSeams* seams = nullptr;  // for tests (platform/ooxml/package.h)
};

class Workbook {
public:
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Throws Error (FileMissing, PermissionDenied, NotZip, NotWorkbook, BadPart).
    static std::unique_ptr<Workbook> open(const QString& path, const OpenOptions& options = {});
    // A workbook read from memory (a downloaded file), without a path: save_as gives it
    // one. Throws Error (NotZip, NotWorkbook, BadPart).
    static std::unique_ptr<Workbook> open_bytes(std::string bytes, const OpenOptions& options = {});
    // A new workbook, not yet on disk, with one empty sheet of that name.
    static std::unique_ptr<Workbook> create(const QString& first_sheet_name);

    QString path() const;  // empty for a created workbook not yet saved
    bool read_only() const;

    QStringList sheet_names() const;
    int sheet_count() const;
    bool has_sheet(const QString& name) const;
    int sheet_index(const QString& name) const;  // -1 when absent
    // Throws NoSuchSheet, or BadPart when its XML does not parse.
    Sheet& sheet(const QString& name);
    // The same for reading (a sheet is still parsed on its first access).
    const Sheet& sheet(const QString& name) const;
    Sheet& sheet_at(int index);

    // Frees a sheet's parsed cells, unless it holds changes not yet saved; it is read
    // again on its next access (a Sheet& taken before is then gone). For reading many
    // large sheets one after another without holding them all.
    void release_sheet(const QString& name);
    // Whether the sheet's cells are held in memory (parsed, or made here), so that they no
    // longer need the file the workbook was read from.
    bool sheet_in_memory(const QString& name) const;

    Sheet& append_sheet(const QString& name);
    Sheet& insert_sheet(const QString& name, int index);
    void remove_sheet(const QString& name);
    void rename_sheet(const QString& old_name, const QString& new_name);
    void move_sheet(const QString& name, int new_index);
    // An empty sheet of the same name in place of the old one (same position).
    Sheet& replace_sheet(const QString& name);

    // True when something would be written by save().
    bool modified() const;
    // Writes the changes into the file it was opened from. Throws ReadOnly, or
    // PermissionDenied / WriteFailed (the old file is then untouched), or ChangedOnDisk,
    // writing nothing, when the file on disk is no longer the one read (another program
    // saved over it or wrote into it, up to the moment the new file takes its place) or
    // its path names another file now (a link replaced or pointed elsewhere: open the
    // path again to read it). Returns the version written and the version it was made from.
    file_version::Written save(const SaveOptions& options = {});
    // Writes the whole workbook to another path (or the first path of a created one);
    // the workbook then belongs to that path. Its own path is saved into as save() does
    // (but with options.exclusive: Exists).
    file_version::Written save_as(const QString& path, const SaveOptions& options = {});

    // Exchanges the two workbooks' contents and paths: a workbook read again from disk
    // takes the place of this one for everyone holding it. Every Sheet& taken from either
    // before is then gone.
    void swap(Workbook& other) noexcept;

    // The file the workbook reads now (after a save: the file that save wrote), held open
    // as the version it was read as (platform/ooxml/package.h); empty for a workbook not
    // read from a file.
    file_version::Held held_version() const;

private:
    friend class Sheet;
    struct Impl;
    Workbook();
    std::unique_ptr<Impl> d;
};

// Column letters: 1 -> "A", 28 -> "AB".
QString column_letter(int column);

}  // namespace xlsx
