// The private state of Workbook and Sheet (shared by workbook.cpp and sheet.cpp).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ooxml/package.h"
#include "platform/xlsx/xlsx_internal.h"

namespace xlsx {

struct SheetEntry {
    QString name;
    std::string part;  // e.g. "xl/worksheets/sheet1.xml"
    std::string rid;   // its relationship id in the workbook part
    pugi::xml_node node;  // its <sheet> element in the workbook part
    std::unique_ptr<Sheet> sheet;  // parsed on first access
    bool is_new = false;           // made in this session: no stored part yet
    bool is_worksheet = true;
};

struct Workbook::Impl {
    ~Impl();

    QString path;
    bool read_only = false;
    std::unique_ptr<ooxml::Package> pkg;  // the package (a created workbook's has no file yet)

    std::string wb_part, wb_dir, wb_rels_part;
    std::string sst_part, styles_part, calc_chain_part;
    pugi::xml_document content_types, workbook, workbook_rels;
    std::unique_ptr<pugi::xml_document> styles;
    bool structure_dirty = false;
    bool styles_dirty = false;
    bool date1904 = false;

    std::vector<std::unique_ptr<SheetEntry>> sheets;
    SheetEntry* active_entry = nullptr;

    // Each cell format's number format, and whether it shows a date (and which kind).
    struct XfNumberFormat {
        NumberFormat format;
        bool date = false;
        DateKind kind = DateKind::DateTime;
    };
    std::vector<XfNumberFormat> xf_formats;
    // How many of them the file holds: a cell of the file naming a later one names none
    // (it reads as the default format), whatever formats this session adds after them.
    size_t xf_in_file = 0;
    std::map<int, QString> format_codes;  // the custom number formats, by id
    std::map<std::pair<int, bool>, int> wrap_xf;
    std::map<std::pair<int, int>, int> date_xf;  // (cell format, number format) -> cell format
    // Shared strings. The first text asked for starts one pass over the part that keeps
    // the texts the sheets read so far refer to (sst_count: the items it found); a text
    // asked for after that pass and not kept loads the whole part (sst_loaded): its
    // bytes and where each item lies in them, texts decoded on first use.
    std::unordered_map<uint32_t, QString> sst_text;  // the items decoded so far
    int64_t sst_count = -1;                          // -1 until the first pass
    ooxml::Bytes sst_data;
    std::vector<uint32_t> sst_items;  // where each <si> begins in sst_data
    bool sst_loaded = false;

    std::map<std::string, std::string> new_parts;  // parts made in memory (created workbook)
    std::set<std::string> deleted_parts;

    // reading
    void open_reader(ooxml::SizeBudget* budget);
    bool has_entry(const std::string& name) const;
    std::string read_entry(const std::string& name) const;
    ooxml::Bytes read_entry_bytes(const std::string& name) const;
    void load_structure();
    void load_styles();
    void index_styles();
    // The number format of cell format `xf` when it shows a date, else null.
    const XfNumberFormat* date_format(int xf) const;
    XfNumberFormat number_format_of(int id) const;
    const QString& shared_string(int index);
    std::unordered_set<uint32_t> shared_string_refs() const;  // of the cells of the sheets read so far
    // The part a slice at a time, as UTF-8; throws BadPart when it is missing.
    std::unique_ptr<ooxml::PartReader> shared_strings_reader() const;
    void keep_shared_strings(const std::unordered_set<uint32_t>& wanted);
    void check_shared_strings() const;
    void load_shared_strings();
    Error bad_shared_strings(const char* why) const;

    // changing
    void check_writable() const;
    int index_of(const QString& name) const;
    void check_new_name(const QString& name, const SheetEntry* except) const;
    pugi::xml_node sheets_node();
    Sheet& sheet_of(SheetEntry& entry);
    SheetEntry& new_entry(const QString& name, int index);
    std::string add_relationship(const char* type, const std::string& target);
    void remove_relationship(const std::string& id);
    void add_override(const std::string& part_name, const char* content_type);
    void remove_override(const std::string& part_name);
    void delete_part(const std::string& part);
    void drop_calc_chain();
    void renumber_sheet_references(const std::vector<SheetEntry*>& before);
    void ensure_styles();
    // The styles' cellXfs (made when missing) with its formats in order in `list`.
    pugi::xml_node cell_formats(std::vector<pugi::xml_node>& list);
    // A new format at the end of `xfs`, after `count` others: a copy of `source` (the cell
    // format `source_index`), or a plain one.
    pugi::xml_node append_format(pugi::xml_node xfs, pugi::xml_node source, int source_index, int count);
    int xf_with_wrap(int base, bool wrap);
    // The id of a number format in this workbook: its own id when that means the same
    // format here, else the custom format of the same code (added when there is none).
    int number_format_id(const NumberFormat& format);
    // The cell format `base` showing a date, time or duration in this number format (the
    // built-in date and time format, 22, for one showing no date); itself when it does.
    int xf_with_date(int base, const NumberFormat& format);

    // saving
    // The parts to write besides the sheets, which it hands to the package itself (in
    // pieces, deflated there and then; `sheets_set` tells whether there were any).
    std::map<std::string, std::string> changed_parts(bool& sheets_set);
    void mark_saved();
    void write_parts(std::map<std::string, std::string> parts);
    file_version::Written save_in_place(const SaveOptions& options);
    file_version::Written save_to(const QString& target, const SaveOptions& options);
};

struct Sheet::Impl {
    Workbook::Impl* wb = nullptr;
    SheetEntry* entry = nullptr;
    ooxml::Bytes source;  // the part's bytes, parsed in place (the document points into them)
    pugi::xml_document doc;
    pugi::xml_node root, sheet_data;
    std::string pfx;  // element prefix of the part ("" or "x:")
    struct RowRef {
        pugi::xml_node node;
        std::map<int, pugi::xml_node> cells;
        bool written = false;  // its number set and its span hint dropped for a write
    };
    std::map<int, RowRef> rows;
    bool dirty = false;
    size_t serialized_size = 0;  // of the part's text at its last save

    void load(ooxml::Bytes xml);
    void load_new();
    void index();
    pugi::xml_node find_cell(int row, int column) const;
    pugi::xml_node cell_for_write(int row, int column);
    void clear_value(pugi::xml_node c);
    // False for a cell value_of() reads as empty (no value, or an inline string without
    // its text element), told without decoding anything.
    bool holds_value(pugi::xml_node c) const;
    CellValue value_of(pugi::xml_node c) const;
    // A plain text cell's text as its bytes (see StoredValue); false for any other cell.
    bool plain_text_of(pugi::xml_node c, std::string& utf8) const;
    // Makes an emptied cell an inline string of this text (not empty).
    void write_text(pugi::xml_node c, std::string_view utf8, bool preserve_space);
    void set_tab_selected(bool selected);
    void touch();
    // The part's XML into `xml` (its old text replaced, its room kept).
    void serialize(std::string& xml);
    // Where the part's pieces begin in its serialised XML: the first row, then each group
    // of 16 row numbers, then the end of the cells (see ooxml::Package::set_in_pieces).
    std::vector<size_t> piece_starts(const std::string& xml) const;
};

}  // namespace xlsx
