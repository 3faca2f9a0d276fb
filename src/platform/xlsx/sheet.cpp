// One worksheet: its rows and cells, kept as the part's own XML so that everything we do
// not read (merged cells, views, conditional formats …) survives a write.
#include <charconv>
#include <cmath>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/xlsx/sheet_impl.h"

namespace xlsx {

using namespace detail;

// An Empty value reads as an empty string even when its text field holds something.
QString CellValue::to_text() const { return type == Type::Empty ? QString() : text; }

// A stored value is either a plain text kept as UTF-8 (is_text_) or a full CellValue; the text
// form becomes a String value only when asked.
CellValue StoredValue::value() const {
    if (!is_text_) return value_;
    CellValue v;
    v.type = CellValue::Type::String;
    v.text = text_from_utf8(utf8_);
    return v;
}

// The byte count is checked first as a cheap bound: a UTF-8 text of at most n bytes cannot be
// longer than n, and only otherwise are its units counted.
bool StoredValue::text_longer_than(qsizetype n) const {
    // a text's UTF-16 units are never more than its UTF-8 bytes
    return is_text_ ? static_cast<qsizetype>(utf8_.size()) > n && text_length() > n : value_.to_text().size() > n;
}

// For the UTF-8 of "aé😀" (1, 2 and 4 bytes) the count is 1 + 1 + 2 = 4, the same as that text's
// QString::size().
qsizetype StoredValue::text_length() const {
    if (!is_text_) return value_.to_text().size();
    qsizetype n = 0;
    for (const char c : utf8_) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80;  // a character begins
        n += b >= 0xF0;           // beyond the BMP: two code units
    }
    return n;
}

QString StoredValue::to_text() const {
    return is_text_ ? text_from_utf8(utf8_) : value_.to_text();
}

namespace {

// Whether a text needs xml:space="preserve": a blank (QChar::isSpace) at either end. A
// character beyond the BMP is no blank (its UTF-16 end is a surrogate).
bool ends_in_space(const QString& text) { return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace()); }
// Decodes only the first and the last character. The lead byte gives the number of continuation
// bytes (below 0xE0 one, below 0xF0 two, otherwise three), and its payload bits are masked by 0x3F
// shifted right by that count. The last character is found by stepping back over continuation
// bytes. For "x " the last byte 0x20 decodes to a space, so that text needs preserve.
bool ends_in_space(std::string_view utf8) {  // well-formed UTF-8
    if (utf8.empty()) return false;
    auto is_space = [](char32_t cp) { return cp <= 0xFFFF && QChar::isSpace(cp); };
    auto decode = [&](size_t at) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[at + static_cast<size_t>(i)]) & 0x3F);
        return cp;
    };
    size_t last = utf8.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(utf8[last]) & 0xC0) == 0x80) --last;
    return is_space(decode(0)) || is_space(decode(last));
}

// Gives a cell the format `to_format` makes of its own (its "s", 0 when it has none).
template <typename ToFormat>
void restyle(pugi::xml_node c, ToFormat to_format) {
    // A missing "s" counts as format 0. When the derived format equals the current one nothing is
    // touched, so a cell without "s" that stays at 0 gains no attribute.
    pugi::xml_attribute s = c.attribute("s");
    const int base = s.as_int(0);
    const int xf = to_format(base);
    if (xf == base) return;
    if (!s) s = c.append_attribute("s");
    s = xf;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Sheet::Impl
// ---------------------------------------------------------------------------------

void Sheet::Impl::load(ooxml::Bytes xml) {
    // The bytes are moved into the member source before parsing and kept there; their size also
    // sets serialize's first reserve. A package error from the parse is rethrown through
    // from_package_error.
    source = std::move(xml);
    try {
        ooxml::parse_xml_in_place(doc, source.data(), source.size(), entry->part);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
    index();
}

void Sheet::Impl::load_new() {
    // A new sheet starts from a minimal worksheet with an empty sheetData. It is indexed like a
    // loaded one and marked dirty, so it is written even if no cell is ever set.
    parse_part(doc, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dimension ref="A1"/><sheetViews><sheetView workbookViewId="0"/></sheetViews><sheetFormatPr defaultRowHeight="15"/><sheetData/></worksheet>)",
               entry->part);
    index();
    dirty = true;
}

// Rebuilds the maps from the parsed tree: rows keyed by row number, and cells within a row keyed
// by column, each pointing at its XML node. find_cell and cell_for_write consult only these maps.
void Sheet::Impl::index() {
    root = doc.document_element();
    pfx = prefix_of(root);
    sheet_data = child(root, "sheetData");
    rows.clear();
    if (!sheet_data) {
        if (!entry->is_worksheet) return;  // a chart sheet has no cells
        // a worksheet without cells: sheetData goes before the elements that follow it
        pugi::xml_node after;
        // The new sheetData goes before the first root child whose local name is in this list, or
        // at the end when there is none.
        static const char* later[] = {"sheetCalcPr", "sheetProtection", "protectedRanges", "scenarios",
                                      "autoFilter", "sortState", "dataConsolidate", "customSheetViews",
                                      "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
                                      "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
                                      "rowBreaks", "colBreaks", "customProperties", "cellWatches",
                                      "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
                                      "legacyDrawingHF", "picture", "oleObjects", "controls", "webPublishItems",
                                      "tableParts", "extLst"};
        for (pugi::xml_node n = root.first_child(); n && !after; n = n.next_sibling())
            for (const char* l : later)
                if (local_name(n.name()) == l) {
                    after = n;
                    break;
                }
        sheet_data = after ? root.insert_child_before((pfx + "sheetData").c_str(), after)
                           : root.append_child((pfx + "sheetData").c_str());
    }
    // Rows and columns stop where the format stops; a sheet claiming more is not one
    // Excel could have written, and its numbers would drive work and memory.
    auto beyond = [&](const QString& what) {
        return Error(ErrorKind::BadPart, QStringLiteral("%1 beyond the sheet's limits in %2 (%3)")
                                             .arg(what, QString::fromStdString(entry->part), entry->name));
    };
    // A row without a usable r number takes the number after the previous row, as columns do
    // below, so rows with r="3", none, and r="7" index as 3, 4 and 7.
    long long next_row = 1;
    for (pugi::xml_node r = sheet_data.first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || local_name(r.name()) != "row") continue;
        long long rn = r.attribute("r").as_llong(0);
        if (rn <= 0) rn = next_row;
        if (rn > kMaxRows) throw beyond(QStringLiteral("Row %1").arg(rn));
        next_row = rn + 1;
        // A repeated row number maps to the same entry: its node becomes the later row, and its
        // cells are merged, with a later cell at the same column replacing the earlier one.
        RowRef& ref = rows[static_cast<int>(rn)];
        ref.node = r;
        int next_col = 1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || local_name(c.name()) != "c") continue;
            int row = 0, col = 0;
            const char* cref = c.attribute("r").value();
            // A reference that does not parse takes the next column, unless it is non-empty and
            // lies beyond the limits, which throws. Cells with no references in a row get columns
            // 1, 2, 3 in order.
            if (!parse_ref(cref, row, col)) {
                if (*cref && ref_beyond_limits(cref)) throw beyond(QStringLiteral("Cell %1").arg(QString::fromUtf8(cref)));
                col = next_col;
            }
            if (col > kMaxColumns) throw beyond(QStringLiteral("Column %1").arg(col));
            next_col = col + 1;
            // a cell format the file does not hold: the cell reads as the default one, and
            // goes on doing so when this session adds formats (the attribute goes from the
            // parsed part only; a sheet not written stays as stored)
            if (pugi::xml_attribute s = c.attribute("s"); s && s.as_ullong(0) >= wb->xf_in_file) c.remove_attribute(s);
            ref.cells[col] = c;
        }
    }
}

// A row or column that is not indexed gives a null node, which value_of and holds_value treat as
// an empty cell.
pugi::xml_node Sheet::Impl::find_cell(int row, int column) const {
    auto it = rows.find(row);
    if (it == rows.end()) return {};
    auto c = it->second.cells.find(column);
    return c == it->second.cells.end() ? pugi::xml_node() : c->second;
}

// Write paths call this before changing the tree, so a read-only workbook throws before any edit,
// and a writable one marks the sheet for saving.
void Sheet::Impl::touch() {
    if (wb->read_only) throw Error(ErrorKind::ReadOnly, QStringLiteral("The workbook was opened read-only"));
    dirty = true;
}

// Returns the cell node for a write, creating the row and the cell where needed so the XML stays
// in order. A new row goes before the first indexed row with a higher number, and a new cell
// before the first cell with a higher column. Writing C5 into a row that holds A5 and E5 inserts
// the c element between them.
pugi::xml_node Sheet::Impl::cell_for_write(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw Error(ErrorKind::InvalidName, QStringLiteral("Cell outside the sheet: row %1, column %2").arg(row).arg(column));
    if (!sheet_data) throw Error(ErrorKind::BadPart, QStringLiteral("Not a worksheet: ") + entry->name);
    touch();
    auto it = rows.find(row);
    if (it == rows.end()) {
        auto next = rows.upper_bound(row);
        pugi::xml_node node = next != rows.end() ? sheet_data.insert_child_before((pfx + "row").c_str(), next->second.node)
                                                 : sheet_data.append_child((pfx + "row").c_str());
        node.append_attribute("r") = row;
        // A row made here is marked written, since it already carries r and has no spans.
        it = rows.emplace(row, RowRef{node, {}, true}).first;
    }
    RowRef& ref = it->second;
    // The first write into a row read from the file gives it an explicit r, because index may have
    // inferred the number.
    if (!ref.written) {
        if (!ref.node.attribute("r")) ref.node.prepend_attribute("r") = row;
        ref.node.remove_attribute("spans");  // a hint only; it would be stale
        ref.written = true;
    }
    auto c = ref.cells.find(column);
    if (c != ref.cells.end()) {
        // A cell indexed without r (its column was inferred) gets one now, so the written file no
        // longer depends on the cell's position.
        if (!c->second.attribute("r")) {
            char name[32];
            cell_ref_chars(row, column, name);
            c->second.prepend_attribute("r") = name;
        }
        return c->second;
    }
    auto next = ref.cells.upper_bound(column);
    pugi::xml_node node = next != ref.cells.end() ? ref.node.insert_child_before((pfx + "c").c_str(), next->second)
                                                  : ref.node.append_child((pfx + "c").c_str());
    char name[32];
    cell_ref_chars(row, column, name);
    node.append_attribute("r") = name;
    ref.cells.emplace(column, node);
    return node;
}

// Removes the value, formula and inline-string children and the type and metadata attributes, but
// keeps the style s and any other child, so formatting survives a new value.
void Sheet::Impl::clear_value(pugi::xml_node c) {
    for (pugi::xml_node n = c.first_child(); n;) {
        pugi::xml_node next = n.next_sibling();
        auto ln = local_name(n.name());
        if (ln == "v" || ln == "f" || ln == "is") c.remove_child(n);
        n = next;
    }
    c.remove_attribute("t");
    c.remove_attribute("vm");
    c.remove_attribute("cm");
}

// An inlineStr cell holds a value whenever it has an is child, even an empty one; any other cell
// needs a non-empty text or CDATA node in v.
bool Sheet::Impl::holds_value(pugi::xml_node c) const {
    if (!c) return false;
    if (std::string_view(c.attribute("t").value()) == "inlineStr") return bool(child(c, "is"));
    // a value of any text piece (an empty CDATA section may stand before it)
    for (pugi::xml_node n = child(c, "v").first_child(); n; n = n.next_sibling())
        if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && *n.value()) return true;
    return false;
}

// formula and raw are filled before the value test, so a caller also sees them on an Empty result;
// for a shared string, raw is the index text.
CellValue Sheet::Impl::value_of(pugi::xml_node c) const {
    CellValue v;
    if (!c) return v;
    std::string_view t = c.attribute("t").value();
    pugi::xml_node vn = child(c, "v");
    if (pugi::xml_node f = child(c, "f")) v.formula = text_from_utf8(element_text(f));
    const std::string stored = vn ? element_text(vn) : std::string();
    const char* raw = stored.c_str();
    v.raw = text_from_utf8(stored);
    if (!holds_value(c)) return v;  // a formula without a cached value included
    if (t == "inlineStr") {
        v.type = CellValue::Type::String;
        v.text = string_item_text(child(c, "is"));
        return v;
    }
    if (t == "s") {
        v.type = CellValue::Type::String;
        // A shared-string index; atoi gives 0 for text that does not start with a number.
        v.text = wb->shared_string(std::atoi(raw));
    } else if (t == "str") {
        v.type = CellValue::Type::String;
        v.text = unescape_ooxml(v.raw);
    } else if (t == "b") {
        v.type = CellValue::Type::Boolean;
        // Only "1" or "true" in any case is true; "0", "yes" or anything else reads as False.
        bool b = v.raw.trimmed() == QLatin1String("1") || v.raw.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        v.number = b ? 1 : 0;
        v.text = b ? QStringLiteral("True") : QStringLiteral("False");
    } else if (t == "e") {
        v.type = CellValue::Type::Error;
        v.text = unescape_ooxml(v.raw);
    } else if (t == "d") {
        v.type = CellValue::Type::Date;
        v.date1904 = wb->date1904;
        // A t="d" cell stores ISO text: text shows it, and number receives its serial in the
        // workbook's date system.
        v.text = iso_date_text(v.raw.trimmed());
        iso_date_serial(v.raw.trimmed(), wb->date1904, &v.number);
        if (const auto* f = wb->date_format(c.attribute("s").as_int(0))) v.format = f->format;
    } else {
        bool ok = false;
        double num = 0;
        QString text = number_text(raw, &ok, &num);
        if (!ok) {  // not a number after all: keep what is written
            v.type = CellValue::Type::String;
            v.text = v.raw;
            return v;
        }
        v.number = num;
        // A number shows as a date only when its style maps to a date format and the serial passes
        // serial_is_date; otherwise it keeps number_text's rendering.
        const auto* f = wb->date_format(c.attribute("s").as_int(0));
        if (f && serial_is_date(num)) {
            v.type = CellValue::Type::Date;
            v.date_kind = f->kind;
            v.date1904 = wb->date1904;
            v.format = f->format;
            v.text = serial_date_text(num, wb->date1904, f->kind);
        } else {
            v.type = CellValue::Type::Number;
            v.text = text;
        }
    }
    return v;
}

// Fills utf8 and returns true only for an inlineStr cell with no f or v child whose first is
// element gives text that is_plain_cell_text accepts. A rejected text is cleared from utf8, and
// callers then read the cell through value_of.
bool Sheet::Impl::plain_text_of(pugi::xml_node c, std::string& utf8) const {
    if (std::string_view(c.attribute("t").value()) != "inlineStr") return false;
    pugi::xml_node is;
    for (pugi::xml_node n = c.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const auto ln = local_name(n.name());
        if (ln == "is") {
            if (!is) is = n;  // the first, as value_of() reads it
        }
        else if (ln == "f" || ln == "v") return false;  // read as value_of() reads them
    }
    if (!is) return false;
    utf8 = string_item_utf8(is);
    if (is_plain_cell_text(utf8)) return true;
    utf8.clear();
    return false;
}

// Expects a cell already emptied by clear_value, since it appends t and a new is element without
// looking for old ones.
void Sheet::Impl::write_text(pugi::xml_node c, std::string_view utf8, bool preserve_space) {
    c.append_attribute("t") = "inlineStr";
    pugi::xml_node t = c.append_child((pfx + "is").c_str()).append_child((pfx + "t").c_str());
    if (preserve_space) t.append_attribute("xml:space") = "preserve";
    t.append_child(pugi::node_pcdata).set_value(utf8.data(), utf8.size());
}

// Sets or removes tabSelected on every sheetView; a sheet with no sheetViews is left unchanged and
// not marked dirty.
void Sheet::Impl::set_tab_selected(bool selected) {
    pugi::xml_node views = child(root, "sheetViews");
    if (!views) return;
    for (pugi::xml_node v : views.children()) {
        if (local_name(v.name()) != "sheetView") continue;
        if (selected) {
            if (!v.attribute("tabSelected")) v.append_attribute("tabSelected");
            v.attribute("tabSelected") = 1;
        } else {
            v.remove_attribute("tabSelected");
        }
    }
    dirty = true;
}

// Refreshes dimension from the indexed cells before writing: cells at B2 and D7 give "B2:D7", a
// single cell C3 gives "C3", and no cells give "A1". Every indexed cell counts, including ones
// whose value was cleared.
void Sheet::Impl::serialize(std::string& xml) {
    // the dimension names the used range as it is now
    int min_r = INT_MAX, max_r = 0, min_c = INT_MAX, max_c = 0;
    for (const auto& [r, ref] : rows)
        for (const auto& [c, node] : ref.cells) {
            (void)node;
            min_r = std::min(min_r, r);
            max_r = std::max(max_r, r);
            min_c = std::min(min_c, c);
            max_c = std::max(max_c, c);
        }
    QString ref = max_r == 0 ? QStringLiteral("A1")
                             : (min_r == max_r && min_c == max_c ? cell_ref(min_r, min_c)
                                                                 : cell_ref(min_r, min_c) + u':' + cell_ref(max_r, max_c));
    if (entry->is_worksheet) {
        pugi::xml_node dim = child(root, "dimension");
        if (!dim) {
            pugi::xml_node pr = child(root, "sheetPr");
            // A missing dimension goes right after sheetPr, or first when there is no sheetPr.
            dim = pr ? root.insert_child_after((pfx + "dimension").c_str(), pr)
                     : root.prepend_child((pfx + "dimension").c_str());
        }
        if (!dim.attribute("ref")) dim.append_attribute("ref");
        dim.attribute("ref") = ref.toLatin1().constData();
    }
    // about the size it had: as read, or at its last save (a little more, for what was added)
    const size_t expected = std::max(source.size(), serialized_size);
    xml.clear();
    // Reserves an eighth more than the larger of the read size and the last written size, plus
    // 4096 bytes: an 80,000-byte part reserves 94,096.
    xml.reserve(expected + expected / 8 + 4096);
    detail::serialize_to(doc, [&](std::string_view s) { xml.append(s); });
    // Kept so the next serialize reserves for the size just written.
    serialized_size = xml.size();
}

// Returns the byte offsets where each 16-row group starts, plus the offset of the closing
// sheetData tag as the last boundary. Rows 1 to 16 form group 0 and rows 17 to 32 group 1, so with
// rows 1, 5 and 20 the starts are at rows 1 and 20. A row without r stays in the group of the row
// before it.
std::vector<size_t> Sheet::Impl::piece_starts(const std::string& xml) const {
    // Text and attribute values hold no raw '<', so every "<row" here is a row element.
    // The groups follow row numbers, so editing or adding a row changes its group only.
    constexpr long long kRowsPerPiece = 16;
    std::vector<size_t> out;
    const std::string open = "<" + pfx + "row";
    long long group = -1;
    for (size_t pos = xml.find(open); pos != std::string::npos; pos = xml.find(open, pos + open.size())) {
        const char next = pos + open.size() < xml.size() ? xml[pos + open.size()] : '\0';
        // The character after the name must end it, so a longer name such as rowBreaks is not
        // taken for a row.
        if (next != ' ' && next != '>' && next != '/') continue;
        const size_t gt = xml.find('>', pos);
        const std::string_view tag(xml.data() + pos, (gt == std::string::npos ? xml.size() : gt) - pos);
        const size_t r_at = tag.find(" r=\"");
        // atoll stops at the closing quote; a missing or non-positive r keeps the current group.
        const long long row = r_at == std::string_view::npos ? -1 : std::atoll(tag.data() + r_at + 4);
        const long long g = row > 0 ? (row - 1) / kRowsPerPiece : group;
        if (g != group || out.empty()) out.push_back(pos);
        group = g;
    }
    const size_t end = xml.rfind("</" + pfx + "sheetData>");
    if (end != std::string::npos) out.push_back(end);
    return out;
}

// ---------------------------------------------------------------------------------
// Sheet
// ---------------------------------------------------------------------------------

Sheet::Sheet(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Sheet::~Sheet() = default;

QString Sheet::name() const { return d->entry->name; }

// Scans down from the highest indexed row and returns the first that has cells, so rows without c
// elements are skipped; a cell counts even when its value was cleared. 0 means no cells.
int Sheet::max_row() const {
    for (auto it = d->rows.rbegin(); it != d->rows.rend(); ++it)
        if (!it->second.cells.empty()) return it->first;
    return 0;
}

// The highest column over all rows, taken from each row's last map entry, since cells are keyed by
// column.
int Sheet::max_column() const {
    int m = 0;
    for (const auto& [r, ref] : d->rows)
        if (!ref.cells.empty()) m = std::max(m, ref.cells.rbegin()->first);
    return m;
}

// A cell that is not indexed comes back as an Empty value.
CellValue Sheet::cell(int row, int column) const { return d->value_of(d->find_cell(row, column)); }

// Returns max_row() rows, each sized to columns (max_column() when columns is 0 or less), with
// missing cells left Empty and cells beyond columns dropped; cells at A1 and C3 give a 3 by 3
// grid.
std::vector<std::vector<CellValue>> Sheet::rows(int columns) const {
    if (columns <= 0) columns = max_column();
    int last = max_row();
    std::vector<std::vector<CellValue>> out(static_cast<size_t>(last));
    for (int r = 1; r <= last; ++r) {
        auto& row = out[static_cast<size_t>(r - 1)];
        row.resize(static_cast<size_t>(columns));
        auto it = d->rows.find(r);
        if (it == d->rows.end()) continue;
        for (const auto& [c, node] : it->second.cells)
            if (c <= columns) row[static_cast<size_t>(c - 1)] = d->value_of(node);
    }
    return out;
}

std::vector<int> Sheet::used_rows() const {
    std::vector<int> out;
    out.reserve(d->rows.size());
    for (const auto& [r, ref] : d->rows)
        if (!ref.cells.empty()) out.push_back(r);
    return out;
}

// Sized like one row of rows(); a row that is not indexed comes back as columns Empty values.
std::vector<CellValue> Sheet::row(int row, int columns) const {
    if (columns <= 0) columns = max_column();
    std::vector<CellValue> out(static_cast<size_t>(columns));
    auto it = d->rows.find(row);
    if (it == d->rows.end()) return out;
    for (const auto& [c, node] : it->second.cells)
        if (c <= columns) out[static_cast<size_t>(c - 1)] = d->value_of(node);
    return out;
}

// Marks which of the first columns hold a value per holds_value, so an indexed cell that has only
// a style counts as false.
std::vector<bool> Sheet::filled_columns(int row, int columns) const {
    if (columns <= 0) columns = max_column();
    std::vector<bool> out(static_cast<size_t>(columns));
    auto it = d->rows.find(row);
    if (it == d->rows.end()) return out;
    for (const auto& [c, node] : it->second.cells)
        if (c <= columns) out[static_cast<size_t>(c - 1)] = d->holds_value(node);
    return out;
}

std::vector<RowCell> Sheet::row_cells(int row) const {
    std::vector<RowCell> out;
    auto it = d->rows.find(row);
    if (it == d->rows.end()) return out;
    out.reserve(it->second.cells.size());
    for (const auto& [c, node] : it->second.cells) out.push_back({c, d->value_of(node)});
    return out;
}

// Reads a row for copying: a plain inline text is kept as UTF-8 without building a QString, and
// everything else becomes a CellValue.
std::vector<StoredCell> Sheet::stored_cells(int row) const {
    std::vector<StoredCell> out;
    auto it = d->rows.find(row);
    if (it == d->rows.end()) return out;
    out.reserve(it->second.cells.size());
    for (const auto& [c, node] : it->second.cells) {
        StoredCell& cell = out.emplace_back();
        cell.column = c;
        if (d->plain_text_of(node, cell.value.utf8_))
            cell.value.is_text_ = true;
        else {
            cell.value.value_ = d->value_of(node);
            cell.value.value_.formula.clear();  // copied as what it showed
        }
    }
    return out;
}

std::vector<int> Sheet::used_columns(int row) const {
    std::vector<int> out;
    auto it = d->rows.find(row);
    if (it == d->rows.end()) return out;
    out.reserve(it->second.cells.size());
    for (const auto& [c, node] : it->second.cells) out.push_back(c);
    return out;
}

// An empty text leaves the cell in place but without a value. The text is escaped first, and
// preserve is requested when it starts or ends with a blank, so " a" keeps its leading space.
void Sheet::set_text(int row, int column, const QString& text) {
    pugi::xml_node c = d->cell_for_write(row, column);
    d->clear_value(c);
    if (text.isEmpty()) return;
    const QByteArray utf8 = escape_ooxml(text);
    d->write_text(c, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ends_in_space(text));
}

// A non-text value goes through set_value; a text is written from its UTF-8 with no conversion,
// its ends checked by the UTF-8 overload of ends_in_space.
void Sheet::set_stored(int row, int column, const StoredValue& value) {
    if (!value.is_text_) {
        set_value(row, column, value.value_);
        return;
    }
    pugi::xml_node c = d->cell_for_write(row, column);
    d->clear_value(c);
    if (value.utf8_.empty()) return;
    d->write_text(c, value.utf8_, ends_in_space(value.utf8_));
}

namespace {

// A date's serial counted in a workbook's date system (1904 dates count 1,462 days fewer);
// a time of day or a duration counts from no epoch and stays as it is.
double serial_for(const CellValue& date, bool date1904) {
    // A 1900-system serial of 45000 written into a 1904 workbook becomes 43538.
    if (date.date_kind != DateKind::DateTime || date.date1904 == date1904) return date.number;
    return date.date1904 ? date.number + 1462 : date.number - 1462;
}

// Gives the shortest text that reads back as the same double, such as "0.1" for 0.1 and "1e+21"
// for 1e21; a conversion error gives "0".
std::string number_literal(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

}  // namespace

void Sheet::set_number(int row, int column, double value) {
    pugi::xml_node c = d->cell_for_write(row, column);
    d->clear_value(c);
    // Non-finite values are stored as 0 rather than as to_chars's inf or nan text.
    if (!std::isfinite(value)) value = 0;
    c.append_child((d->pfx + "v").c_str()).append_child(pugi::node_pcdata).set_value(number_literal(value).c_str());
}

void Sheet::set_boolean(int row, int column, bool value) {
    pugi::xml_node c = d->cell_for_write(row, column);
    d->clear_value(c);
    c.append_attribute("t") = "b";
    c.append_child((d->pfx + "v").c_str()).append_child(pugi::node_pcdata).set_value(value ? "1" : "0");
}

// Writes f without a leading '=', then a cached v typed by the value: t="str", "b" or "e" for
// text, booleans and errors, and no t for numbers and dates, whose serial is moved into this
// workbook's date system. An Empty cached value leaves f alone with no v.
void Sheet::set_formula(int row, int column, const QString& formula, const CellValue& cached) {
    // a formula's text has no escapes: a character XML cannot hold has no place in it
    if (has_illegal_characters(formula))
        throw Error(ErrorKind::IllegalCharacter, QStringLiteral("The formula of %1 in sheet '%2' holds a character that "
                                                                "cannot be used in worksheets.")
                                                     .arg(cell_ref(row, column), name()));
    pugi::xml_node c = d->cell_for_write(row, column);
    d->clear_value(c);
    // "=SUM(A1:A3)" is stored as SUM(A1:A3).
    QString f = formula.startsWith(u'=') ? formula.mid(1) : formula;
    c.append_child((d->pfx + "f").c_str()).append_child(pugi::node_pcdata).set_value(f.toUtf8().constData());
    std::string v;
    switch (cached.type) {
        case CellValue::Type::Empty: return;
        case CellValue::Type::String: c.append_attribute("t") = "str"; v = escape_ooxml(cached.text).toStdString(); break;
        case CellValue::Type::Boolean: c.append_attribute("t") = "b"; v.push_back(cached.number != 0 ? '1' : '0'); break;
        case CellValue::Type::Error: c.append_attribute("t") = "e"; v = escape_ooxml(cached.text).toStdString(); break;
        case CellValue::Type::Number:
        case CellValue::Type::Date: v = number_literal(serial_for(cached, d->wb->date1904)); break;
    }
    c.append_child((d->pfx + "v").c_str()).append_child(pugi::node_pcdata).set_value(v.c_str());
}

// Writes a CellValue read elsewhere so that it reads back the same. A formula goes through
// set_formula, and an Empty value clears an existing cell. A date also gets a style holding
// value.format through xf_with_date.
void Sheet::set_value(int row, int column, const CellValue& value) {
    // a date, time or duration shown in the number format it was read with
    auto show_as_date = [&] {
        restyle(d->cell_for_write(row, column), [&](int base) { return d->wb->xf_with_date(base, value.format); });
    };
    if (!value.formula.isEmpty()) {
        set_formula(row, column, value.formula, value);
        if (value.type == CellValue::Type::Date) show_as_date();
        return;
    }
    switch (value.type) {
        case CellValue::Type::Empty:
            // An Empty value creates no cell; an existing one keeps its node and style.
            if (d->find_cell(row, column)) clear_cell(row, column);
            return;
        case CellValue::Type::String: set_text(row, column, value.text); return;
        case CellValue::Type::Number: {
            // the number as the file wrote it, when that text is a number
            bool ok = false;
            // Keeps the file's own number text when it parses, so raw "1.50" is written as 1.50
            // rather than the 1.5 that set_number would write.
            const QString raw = value.raw.trimmed();
            if (!raw.isEmpty()) raw.toDouble(&ok);
            if (!ok) {
                set_number(row, column, value.number);
                return;
            }
            pugi::xml_node c = d->cell_for_write(row, column);
            d->clear_value(c);
            c.append_child((d->pfx + "v").c_str()).append_child(pugi::node_pcdata).set_value(raw.toLatin1().constData());
            return;
        }
        case CellValue::Type::Date: {
            // a date stored as ISO text (a stored text that is not its serial) goes back as
            // that text, as every reader read it
            const QString raw = value.raw.trimmed();
            bool numeric = false;
            const double stored = raw.toDouble(&numeric);
            // The date goes back as t="d" text when raw is non-empty and is not the same serial,
            // so ISO text, which does not parse as a number, stays text. A raw "45000" with number
            // 45000 is written as a serial instead.
            if (!raw.isEmpty() && !(numeric && stored == value.number)) {
                pugi::xml_node c = d->cell_for_write(row, column);
                d->clear_value(c);
                c.append_attribute("t") = "d";
                c.append_child((d->pfx + "v").c_str()).append_child(pugi::node_pcdata).set_value(raw.toUtf8().constData());
                // The text form gets the date style only when shows_date accepts value.format; the
                // serial form below always gets it.
                if (shows_date(value.format)) show_as_date();
                return;
            }
            set_number(row, column, serial_for(value, d->wb->date1904));
            show_as_date();
            return;
        }
        case CellValue::Type::Boolean: set_boolean(row, column, value.number != 0); return;
        case CellValue::Type::Error: {
            pugi::xml_node c = d->cell_for_write(row, column);
            d->clear_value(c);
            c.append_attribute("t") = "e";
            c.append_child((d->pfx + "v").c_str()).append_child(pugi::node_pcdata).set_value(escape_ooxml(value.text).constData());
            return;
        }
    }
}

// A cell that does not exist is left alone and does not mark the sheet; an existing one keeps its
// node, r and style.
void Sheet::clear_cell(int row, int column) {
    pugi::xml_node c = d->find_cell(row, column);
    if (!c) return;
    d->touch();
    d->clear_value(c);
}

// Empties the value of every indexed cell but keeps rows, cells and styles, so max_row() and
// dimension still cover them; touch runs only if there is a cell.
void Sheet::clear_used_range() {
    bool any = false;
    for (auto& [r, ref] : d->rows)
        for (auto& [c, node] : ref.cells) {
            if (!any) d->touch();
            any = true;
            d->clear_value(node);
        }
}

// Drops every child of sheetData, including any node that is not a row, and the whole index.
void Sheet::remove_all_rows() {
    if (!d->sheet_data) return;
    d->touch();
    while (pugi::xml_node n = d->sheet_data.first_child()) d->sheet_data.remove_child(n);
    d->rows.clear();
}

// Entry c of list item r goes to row r+1, column c+1; empty strings create no cell.
void Sheet::replace_rows(const std::vector<QStringList>& rows) {
    remove_all_rows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) set_text(static_cast<int>(r) + 1, c + 1, rows[r][c]);
}

// Creates the cell if needed and gives it the format that xf_with_wrap derives from its current
// one.
void Sheet::set_wrap_text(int row, int column, bool wrap) {
    restyle(d->cell_for_write(row, column), [&](int base) { return d->wb->xf_with_wrap(base, wrap); });
}

// Gives exactly one column a custom width, taking col ranges in order of min and splitting any
// range that covers the column. With a range of min 2 and max 5 and column 3, the result is 2-2,
// then 3-3 with the new width, then 4-5, the outer two keeping the old attributes. A column before
// the first range matched gets its own col in front, and one after them all goes at the end;
// columns outside the limits are ignored.
void Sheet::set_column_width(int column, double width) {
    if (column < 1 || column > kMaxColumns) return;
    d->touch();
    pugi::xml_node cols = child(d->root, "cols");
    if (!cols) cols = d->root.insert_child_before((d->pfx + "cols").c_str(), d->sheet_data);
    auto set_width = [&](pugi::xml_node col) {
        if (!col.attribute("width")) col.append_attribute("width");
        col.attribute("width") = width;
        if (!col.attribute("customWidth")) col.append_attribute("customWidth");
        col.attribute("customWidth") = 1;
    };
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (local_name(col.name()) != "col") continue;
        int lo = col.attribute("min").as_int(0), hi = col.attribute("max").as_int(0);
        if (column < lo) {
            pugi::xml_node n = cols.insert_child_before((d->pfx + "col").c_str(), col);
            n.append_attribute("min") = column;
            n.append_attribute("max") = column;
            set_width(n);
            return;
        }
        if (column > hi) continue;
        // split a range so that only this column changes
        if (lo < column) {
            pugi::xml_node left = cols.insert_copy_before(col, col);
            left.attribute("max") = column - 1;
        }
        if (hi > column) {
            pugi::xml_node right = cols.insert_copy_after(col, col);
            right.attribute("min") = column + 1;
        }
        col.attribute("min") = column;
        col.attribute("max") = column;
        set_width(col);
        return;
    }
    pugi::xml_node n = cols.append_child((d->pfx + "col").c_str());
    n.append_attribute("min") = column;
    n.append_attribute("max") = column;
    set_width(n);
}

// Returns the width of the first col range that contains the column and has a width attribute; it
// returns none when no such range exists, including when the sheet has no cols.
std::optional<double> Sheet::column_width(int column) const {
    pugi::xml_node cols = child(d->root, "cols");
    for (pugi::xml_node col = cols.first_child(); col; col = col.next_sibling()) {
        if (local_name(col.name()) != "col") continue;
        if (column >= col.attribute("min").as_int(0) && column <= col.attribute("max").as_int(0) && col.attribute("width"))
            return col.attribute("width").as_double();
    }
    return std::nullopt;
}

}  // namespace xlsx
