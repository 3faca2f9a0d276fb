// The workbook package: its parts, the sheet list, styles, shared strings, and saving.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "platform/ooxml/part_reader.h"
#include "platform/ooxml/xml_encoding.h"
#include "platform/xlsx/sheet_impl.h"

namespace xlsx {

using namespace detail;

namespace {

constexpr const char* kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kRelOfficeDoc =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kCtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";

// True when s ends with suffix. Relationship types are matched this way, by their last path
// segment such as "/worksheet" or "/styles", whatever namespace base comes before it.
bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

using ooxml::dir_of;
using ooxml::rels_part_of;
using ooxml::resolve_target;

// Checks a sheet name's own form and throws InvalidName on the first rule broken: blank after
// trimming, more than 31 QString units (a character outside the BMP counts as two), a forbidden or
// illegal character, or an apostrophe at either end. Whether another sheet already has the name is
// check_new_name's job, not this one's.
void validate_sheet_name(const QString& name) {
    if (name.trimmed().isEmpty()) throw Error(ErrorKind::InvalidName, QStringLiteral("Sheet name is empty"));
    if (name.size() > 31) throw Error(ErrorKind::InvalidName, QStringLiteral("Sheet name is longer than 31 characters: ") + name);
    // Built on the heap once and never destroyed, so the reference stays usable for the whole run,
    // static destruction included.
    static const auto& forbidden = *new QString(QStringLiteral("[]:*?/\\"));
    // Each character is tested alone, both against the forbidden set and with
    // has_illegal_characters on a one-character string.
    for (QChar c : name)
        if (forbidden.contains(c) || detail::has_illegal_characters(QString(c)))
            throw Error(ErrorKind::InvalidName, QStringLiteral("Sheet name holds a character a sheet name cannot hold: ") + name);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        throw Error(ErrorKind::InvalidName, QStringLiteral("Sheet name cannot begin or end with an apostrophe: ") + name);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Reading entries
// ---------------------------------------------------------------------------------

bool Workbook::Impl::has_entry(const std::string& name) const { return pkg && pkg->has(name); }

// With no package at all, every part counts as missing and the call throws BadPart naming it.
// Package errors are turned into this module's Error, so callers catch a single kind.
std::string Workbook::Impl::read_entry(const std::string& name) const {
    if (!pkg) throw Error(ErrorKind::BadPart, QStringLiteral("Missing part: ") + QString::fromStdString(name));
    try {
        return pkg->read(name);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
}

// The same as read_entry, but it returns the part as raw bytes rather than as a string.
ooxml::Bytes Workbook::Impl::read_entry_bytes(const std::string& name) const {
    if (!pkg) throw Error(ErrorKind::BadPart, QStringLiteral("Missing part: ") + QString::fromStdString(name));
    try {
        return pkg->read_bytes(name);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
}

// The size budget goes to the package unchanged. Any package error while opening is rethrown as
// this module's Error.
void Workbook::Impl::open_reader(ooxml::SizeBudget* budget) {
    try {
        pkg = ooxml::Package::open(path, budget);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
}

Workbook::Impl::~Impl() = default;

// ---------------------------------------------------------------------------------
// Loading the package structure
// ---------------------------------------------------------------------------------

void Workbook::Impl::load_structure() {
    // Every structural failure below becomes NotWorkbook, giving the reason and the path. A parse
    // error in one of these parts is wrapped the same way and keeps its own message as the reason.
    auto not_workbook = [&](const QString& why) {
        return Error(ErrorKind::NotWorkbook, QStringLiteral("Not an Excel workbook (%1): %2").arg(why, path));
    };
    if (!has_entry("[Content_Types].xml")) throw not_workbook(QStringLiteral("no content types"));
    try {
        parse_part(content_types, read_entry("[Content_Types].xml"), "[Content_Types].xml");
    } catch (const Error& e) {
        throw not_workbook(e.message());
    }
    // Cleared first, so the fallback at the conventional location below is only taken when .rels
    // names no workbook part.
    wb_part.clear();
    if (has_entry("_rels/.rels")) {
        pugi::xml_document rels;
        try {
            parse_part(rels, read_entry("_rels/.rels"), "_rels/.rels");
        } catch (const Error& e) {
            throw not_workbook(e.message());
        }
        // The first Relationship whose Type ends in "/officeDocument" names the workbook part. Its
        // target is resolved from the package root (""), since .rels belongs to the package
        // itself.
        for (pugi::xml_node r : rels.document_element().children()) {
            if (local_name(r.name()) != "Relationship") continue;
            if (ends_with(r.attribute("Type").value(), "/officeDocument")) {
                wb_part = resolve_target("", r.attribute("Target").value());
                break;
            }
        }
    }
    // Used when .rels is absent or names no office document.
    if (wb_part.empty() && has_entry("xl/workbook.xml")) wb_part = "xl/workbook.xml";
    // A target that names a part the package does not hold is rejected just like a missing target.
    if (wb_part.empty() || !has_entry(wb_part)) throw not_workbook(QStringLiteral("no workbook part"));
    // For the "xl/workbook.xml" that create uses, this gives "xl/", and the rels part is
    // "xl/_rels/workbook.xml.rels". Relationship targets below are resolved against this
    // directory.
    wb_dir = dir_of(wb_part);
    wb_rels_part = rels_part_of(wb_part);
    try {
        parse_part(workbook, read_entry(wb_part), wb_part);
        if (has_entry(wb_rels_part)) {
            parse_part(workbook_rels, read_entry(wb_rels_part), wb_rels_part);
        } else {
            // A workbook part without a rels part gets an empty Relationships root, so that
            // add_relationship and the lookups below always have a root to work on.
            workbook_rels.append_child("Relationships").append_attribute("xmlns") = kNsPkgRel;
        }
    } catch (const Error& e) {
        throw not_workbook(e.message());
    }
    pugi::xml_node root = workbook.document_element();
    if (local_name(root.name()) != "workbook") throw not_workbook(QStringLiteral("no workbook element"));
    // Only "1" and "true" turn on the 1904 date system; any other value, or no attribute at all,
    // leaves it off.
    if (pugi::xml_node pr = child(root, "workbookPr")) {
        std::string_view v = pr.attribute("date1904").value();
        date1904 = v == "1" || v == "true";
    }
    // relationships by id
    std::map<std::string, std::pair<std::string, std::string>> rel_by_id;  // id -> (type, part)
    for (pugi::xml_node r : workbook_rels.document_element().children()) {
        if (local_name(r.name()) != "Relationship") continue;
        std::string type = r.attribute("Type").value();
        // An External target gets an empty part. A sheet that points at one then fails at the
        // check below.
        std::string part = std::string_view(r.attribute("TargetMode").value()) == "External"
                               ? std::string()
                               : resolve_target(wb_dir, r.attribute("Target").value());
        rel_by_id[r.attribute("Id").value()] = {type, part};
        // When several relationships have the same type, the last one in the rels part decides
        // which part is used.
        if (ends_with(type, "/sharedStrings")) sst_part = part;
        if (ends_with(type, "/styles")) styles_part = part;
        if (ends_with(type, "/calcChain")) calc_chain_part = part;
    }
    pugi::xml_node sheets_node = child(root, "sheets");
    if (!sheets_node) throw not_workbook(QStringLiteral("no sheets"));
    // The <sheet> elements are read in document order. That order is the tab order, and it is the
    // index used by every other method here (sheet_at, localSheetId, activeTab).
    for (pugi::xml_node s : sheets_node.children()) {
        if (local_name(s.name()) != "sheet") continue;
        auto entry = std::make_unique<SheetEntry>();
        entry->name = QString::fromUtf8(s.attribute("name").value());
        entry->node = s;
        pugi::xml_attribute rid = attr_local(s, "id");
        entry->rid = rid.value();
        auto it = rel_by_id.find(entry->rid);
        // A sheet whose id has no relationship, or whose relationship points outside the package,
        // makes the whole file NotWorkbook rather than being skipped.
        if (it == rel_by_id.end() || it->second.second.empty())
            throw not_workbook(QStringLiteral("sheet '%1' has no part").arg(entry->name));
        entry->part = it->second.second;
        // Only a relationship type ending in "/worksheet" sets this. Other sheet kinds are still
        // listed and named, but keep it false.
        entry->is_worksheet = ends_with(it->second.first, "/worksheet");
        sheets.push_back(std::move(entry));
    }
    if (sheets.empty()) throw not_workbook(QStringLiteral("no sheets"));
    if (pugi::xml_node views = child(root, "bookViews"))
        if (pugi::xml_node v = child(views, "workbookView")) {
            // An activeTab outside the sheet list is ignored. The first sheet then becomes active
            // just below.
            int active = v.attribute("activeTab").as_int(0);
            if (active >= 0 && active < static_cast<int>(sheets.size())) active_entry = sheets[static_cast<size_t>(active)].get();
        }
    if (!active_entry) active_entry = sheets.front().get();
    // Styles are read last, once the relationships have set styles_part.
    load_styles();
}

// Clears the format state before anything else. Without a styles part, styles stays null and
// xf_formats stays empty, so date_format returns null for every cell format and no cell reads as a
// date.
void Workbook::Impl::load_styles() {
    xf_formats.clear();
    format_codes.clear();
    xf_in_file = 0;
    if (styles_part.empty() || !has_entry(styles_part)) return;
    styles = std::make_unique<pugi::xml_document>();
    parse_part(*styles, read_entry(styles_part), styles_part);
    index_styles();
}

// Custom codes are indexed before the cellXfs, so number_format_of can find a custom code for each
// xf. A numFmt with no numFmtId is stored under -1. An xf with no numFmtId counts as format 0.
void Workbook::Impl::index_styles() {
    xf_formats.clear();
    format_codes.clear();
    if (!styles) return;
    pugi::xml_node root = styles->document_element();
    if (pugi::xml_node fmts = child(root, "numFmts"))
        for (pugi::xml_node f : fmts.children())
            if (local_name(f.name()) == "numFmt")
                format_codes[f.attribute("numFmtId").as_int(-1)] = QString::fromUtf8(f.attribute("formatCode").value());
    if (pugi::xml_node xfs = child(root, "cellXfs"))
        for (pugi::xml_node xf : xfs.children())
            if (local_name(xf.name()) == "xf") xf_formats.push_back(number_format_of(xf.attribute("numFmtId").as_int(0)));
    // From here on, a cell naming an xf at or beyond this count reads with the default format.
    // That holds even after this session appends formats, until mark_saved moves the count.
    xf_in_file = xf_formats.size();
}

// A custom code registered under the id comes first, even for an id in the built-in range.
// Otherwise the built-in code and built-in date test are used. The date kind is only worked out
// when there is a code to inspect; a built-in date id with an empty code keeps the DateTime
// default.
Workbook::Impl::XfNumberFormat Workbook::Impl::number_format_of(int id) const {
    XfNumberFormat f;
    f.format.id = id;
    const auto it = format_codes.find(id);
    if (it != format_codes.end()) {
        f.format.code = it->second;
        f.date = is_date_format_code(f.format.code);
    } else {
        f.format.code = builtin_date_format_code(id);
        f.date = is_builtin_date_format(id);
    }
    if (f.date && !f.format.code.isEmpty()) f.kind = date_format_kind(f.format.code);
    return f;
}

// Returns null for a negative index, for an index past the formats indexed so far, and for a
// format that shows no date.
const Workbook::Impl::XfNumberFormat* Workbook::Impl::date_format(int xf) const {
    if (xf < 0 || xf >= static_cast<int>(xf_formats.size())) return nullptr;
    const XfNumberFormat& f = xf_formats[static_cast<size_t>(xf)];
    return f.date ? &f : nullptr;
}

namespace {

const char* find_bytes(const char* p, const char* end, std::string_view what) {
    // memmem returns null when `what` is not found in [p, end).
    return static_cast<const char*>(::memmem(p, static_cast<size_t>(end - p), what.data(), what.size()));
}

// The qualified name of the element whose tag starts at p ("<x:si ...").
std::string_view tag_name(const char* p, const char* end) {
    // Scans from just after '<' up to '>', '/' or whitespace. For "<x:si>" that gives "x:si". When
    // the tag is cut off by `end`, the name runs up to `end`, and the scanner checks for exactly
    // that.
    const char* q = p + 1;
    while (q < end && *q != '>' && *q != '/' && *q != ' ' && *q != '\t' && *q != '\n' && *q != '\r') ++q;
    return {p + 1, static_cast<size_t>(q - p - 1)};
}

// Where the markup that starts at p ("<?" or "<!") ends: a processing instruction or
// declaration, a comment, a CDATA section, a document type (its internal subset minded).
// Null when it does not end before `end`.
const char* markup_end(const char* p, const char* end) {
    const auto rest = std::string_view(p, static_cast<size_t>(end - p));
    // Looks for `close` from `from` bytes into the markup and returns the position just past it.
    // It returns null when the slice is too short or `close` does not occur.
    auto after = [&](size_t from, std::string_view close) -> const char* {
        const char* q = from <= rest.size() ? find_bytes(p + from, end, close) : nullptr;
        return q ? q + close.size() : nullptr;
    };
    // Covers both the XML declaration and processing instructions.
    if (rest.starts_with("<?")) return after(2, "?>");
    for (std::string_view open : {std::string_view("<!--"), std::string_view("<![CDATA[")}) {
        if (rest.starts_with(open)) return after(open.size(), open[2] == '-' ? "-->" : "]]>");
        // For example, a slice ending in "<!-" could still become a comment, so nothing can be
        // decided until more text arrives.
        if (open.starts_with(rest)) return nullptr;  // too short to tell yet
    }
    return tag_close(p, end);  // a document type, its internal subset minded
}

// Where the item whose start tag begins at p ends (after its end tag), or null when it
// does not end before `end`. Its text holds no '<'; its comments, CDATA sections and
// processing instructions may hold anything, its own end tag included.
const char* item_end(const char* p, const char* end) {
    // The name is compared exactly, prefix included, so "<x:si>" only ends at "</x:si>".
    const std::string_view name = tag_name(p, end);
    const char* c = tag_close(p, end);
    if (!c) return nullptr;
    // For a self-closing "<si/>", c[-2] is the '/' just before '>', so the item ends at its own
    // tag.
    if (c[-2] == '/') return c;
    // For example, in "<si><t>a</t></si>" the depth starts at 1. "<t>" and "</t>" do not match the
    // name, and "</si>" takes the depth to 0, so the item ends just past that '>'.
    int depth = 1;  // elements of the item's own name inside it
    // Only '<' needs looking at, because the item's text holds none.
    while ((c = static_cast<const char*>(std::memchr(c, '<', static_cast<size_t>(end - c))))) {
        if (end - c < 2) return nullptr;
        // Comments, CDATA sections and processing instructions are skipped whole, so an end tag
        // written inside one of them never ends the item.
        if (c[1] == '!' || c[1] == '?') {
            c = markup_end(c, end);
        } else if (c[1] == '/') {
            const char* gt = static_cast<const char*>(std::memchr(c, '>', static_cast<size_t>(end - c)));
            if (!gt) return nullptr;
            std::string_view closed(c + 2, static_cast<size_t>(gt - c - 2));
            // Whitespace before '>' in an end tag is allowed, so "</si >" still matches.
            while (!closed.empty() && (closed.back() == ' ' || closed.back() == '\t' || closed.back() == '\n' ||
                                       closed.back() == '\r'))
                closed.remove_suffix(1);
            if (closed == name && --depth == 0) return gt + 1;
            c = gt + 1;
        } else {
            const char* t = tag_close(c, end);
            // A nested start tag with the item's name raises the depth, but a self-closing one
            // does not, since it closes itself.
            if (t && t[-2] != '/' && tag_name(c, end) == name) ++depth;
            c = t;
        }
        // A null from markup_end or tag_close means the item runs past `end`. The caller then
        // waits for more text.
        if (!c) return nullptr;
    }
    return nullptr;
}

// The shared-strings part's markup read front to back, a slice at a time or whole:
// declarations and comments before the items, the root's start tag, then the items, each
// handed over whole, up to the root's end tag (what follows it is not read).
class SharedStringsScanner {
public:
    // Scans [p, end), handing each whole item to on_item(index, item). Returns where it
    // stopped: at `end`, or where a tag or an item runs past it (scan from there again
    // with more text after it). When `final` (no more text comes) a construct left open,
    // like anything but an item, throws through bad(why).
    template <typename OnItem, typename Bad>
    const char* feed(const char* p, const char* end, bool final, OnItem&& on_item, Bad&& bad) {
        // root_seen_, ended_ and count_ persist between calls, so a scan that stopped at the end
        // of one slice picks up in the next one with the right item numbers.
        while (!ended_ && (p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
            // When no more text is coming, a construct left open is an error. Otherwise the scan
            // stops at its '<', so the caller keeps those bytes and feeds them again with the text
            // that follows.
            auto open_end = [&](const char* why) -> const char* {
                if (final) throw bad(why);
                return p;
            };
            // Four bytes are enough to tell "<!--" from other markup. A shorter tail waits for
            // more text unless this is the last call.
            if (end - p < 4 && !final) return p;  // too short to tell the kind of markup
            if (end - p < 2) throw bad("unexpected end");
            if (p[1] == '?' || p[1] == '!') {  // declaration, comment, document type outside an item
                const char* q = markup_end(p, end);
                if (!q) return open_end("unclosed markup");
                p = q;
                continue;
            }
            // Each item's own end tags are consumed by item_end, so the next end tag at this level
            // is taken as the root's. Nothing after it is scanned.
            if (p[1] == '/') {  // the root's end tag
                ended_ = true;
                break;
            }
            // The first start tag is taken as the root, whatever its name, and only its tag is
            // skipped.
            if (!root_seen_) {  // <sst ...>
                const char* tag_end = tag_close(p, end);
                if (!tag_end) return open_end("unclosed tag");
                root_seen_ = true;
                p = tag_end;
                continue;
            }
            const std::string_view name = tag_name(p, end);
            // A name that reaches `end` may have been cut off, so the kind of element cannot be
            // known yet.
            if (name.data() + name.size() == end) return open_end("unclosed item");
            const size_t colon = name.find(':');
            // The prefix is dropped and the local name must be "si". Any other element among the
            // items throws.
            if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) != "si")
                throw bad("an element other than an item");
            const char* next = item_end(p, end);
            if (!next) return open_end("unclosed item");
            // Items are numbered from 0 in the order they appear. These numbers are the
            // shared-string indices that text cells store.
            on_item(count_++, std::string_view(p, static_cast<size_t>(next - p)));
            p = next;
        }
        if (final && !root_seen_) throw bad("no root element");
        return end;
    }
    bool ended() const { return ended_; }
    uint32_t count() const { return count_; }

private:
    bool root_seen_ = false, ended_ = false;
    uint32_t count_ = 0;
};

}  // namespace

namespace {
// Text cells refer to items of a shared-strings part that is not there: the texts are lost
// to us, so the workbook is broken (read on, every text would be an empty cell).
Error missing_shared_strings(const std::string& part) {
    // When the workbook names no shared-strings part at all, the message says "shared strings" in
    // place of a part name.
    return Error(ErrorKind::BadPart, QStringLiteral("Missing part: %1 (the texts of the cells)")
                                         .arg(part.empty() ? QStringLiteral("shared strings") : QString::fromStdString(part)));
}
}  // namespace

// Only builds the error. The scanner's `bad` callbacks return it, and the caller throws it.
Error Workbook::Impl::bad_shared_strings(const char* why) const {
    return Error(ErrorKind::BadPart, QStringLiteral("Invalid XML in %1: %2").arg(QString::fromStdString(sst_part), why));
}

// Works in three stages. Before any pass, it collects the indices that in-memory sheets refer to,
// plus `index`, and makes one streaming pass that keeps only those. After that pass, an index that
// was not kept loads the whole part, and from then on each item is decoded on demand and cached.
// For example: sheet A refers to 0 and 2, and asking for 2 keeps {0, 2}. Sheet B, read later, asks
// for 5: 5 is below the count but was not kept, so the part is loaded.
const QString& Workbook::Impl::shared_string(int index) {
    // Built on the heap once and never destroyed, so callers can hold the returned reference.
    // References into sst_text also stay valid when it grows, because unordered_map does not move
    // its elements.
    static const auto& empty = *new QString;
    if (index < 0) return empty;
    const auto i = static_cast<uint32_t>(index);
    if (auto it = sst_text.find(i); it != sst_text.end()) return it->second;
    if (!sst_loaded) {
        // After the first pass, an index at or past the number of items is read as an empty text,
        // with no load.
        if (sst_count >= 0 && i >= static_cast<uint64_t>(sst_count)) return empty;
        if (sst_count < 0) {
            // the first text asked for: one pass keeps what the sheets read so far refer to
            std::unordered_set<uint32_t> wanted = shared_string_refs();
            wanted.insert(i);
            keep_shared_strings(wanted);
            auto it = sst_text.find(i);
            // If the pass ended without finding item i, the result is empty. Its count is now set,
            // so later requests do not repeat the pass.
            return it != sst_text.end() ? it->second : empty;
        }
        load_shared_strings();  // a sheet read after that pass: the whole part from now on
    }
    // Once loaded, an index past the items found also reads as an empty text.
    if (i >= sst_items.size()) return empty;
    auto it = sst_text.find(i);
    if (it == sst_text.end()) {
        const char* begin = sst_data.data() + sst_items[i];
        // The end is found again rather than stored, so each item costs four bytes. It cannot be
        // null here, because load_shared_strings only recorded items it found whole.
        const char* end = item_end(begin, sst_data.data() + sst_data.size());  // found whole at load
        it = sst_text.emplace(i, decode_string_item(std::string_view(begin, static_cast<size_t>(end - begin)))).first;
    }
    return it->second;
}

// Only sheets already in memory count. A cell counts when it has t="s" and a non-empty <v> whose
// number is not negative. For example, "<v>12</v>" adds 12. Text that does not start with a number
// reads as 0 under atoi.
std::unordered_set<uint32_t> Workbook::Impl::shared_string_refs() const {
    std::unordered_set<uint32_t> out;
    for (const auto& e : sheets) {
        if (!e->sheet) continue;
        for (const auto& [r, ref] : e->sheet->d->rows)
            for (const auto& [c, node] : ref.cells) {
                if (std::string_view(node.attribute("t").value()) != "s") continue;
                const std::string raw = element_text(child(node, "v"));
                if (!raw.empty() && std::atoi(raw.c_str()) >= 0)
                    out.insert(static_cast<uint32_t>(std::atoi(raw.c_str())));  // as value_of reads it
            }
    }
    return out;
}

namespace {

// One pass over a shared-strings part read a slice at a time (as UTF-8, whatever its
// encoding), handing each item to on_item(index, item); the slice grows only for an item
// larger than it. Returns the number of items.
template <typename OnItem, typename Bad>
uint32_t scan_in_slices(ooxml::PartReader& in, OnItem&& on_item, Bad&& bad) {
    // The buffer starts at 256 KiB. Text the scanner has not used is moved to the front of the
    // buffer after each call.
    std::string buf(256u << 10, '\0');
    size_t have = 0;
    SharedStringsScanner scan;
    // Stops when the reader is exhausted or the scanner has passed the root's end tag. The call
    // that sees no new bytes feeds with final set, so anything left open then throws.
    for (bool more = true; more && !scan.ended();) {
        // The buffer is only still full when its whole content is one unfinished item or tag.
        // Doubling then makes room for the rest of it.
        if (have == buf.size()) buf.resize(buf.size() * 2);
        const size_t n = in.read(buf.data() + have, buf.size() - have);
        more = n > 0;
        have += n;
        const char* stop = scan.feed(buf.data(), buf.data() + have, !more, on_item, bad);
        const size_t used = static_cast<size_t>(stop - buf.data());
        // What the scanner stopped at (a partial tag or item) becomes the start of the next round,
        // and the next read appends to it.
        std::memmove(buf.data(), stop, have - used);
        have -= used;
    }
    while (in.read(buf.data(), buf.size()) > 0) {
    }  // the rest, for the part's checksum
    return scan.count();
}

}  // namespace

// Throws missing_shared_strings when the part is not named or not present. Otherwise the part is
// read in slices and converted to UTF-8 by utf8_reader.
std::unique_ptr<ooxml::PartReader> Workbook::Impl::shared_strings_reader() const {
    // only a text cell asks for the part
    if (sst_part.empty() || !has_entry(sst_part)) throw missing_shared_strings(sst_part);
    try {
        return ooxml::utf8_reader(pkg->read_in_slices(sst_part), sst_part);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
}

// Inflates the part a slice at a time and keeps the decoded texts of the `wanted` items
// only: a workbook from Excel keeps every sheet's texts there, and reading one sheet needs
// its own.
void Workbook::Impl::keep_shared_strings(const std::unordered_set<uint32_t>& wanted) {
    std::unique_ptr<ooxml::PartReader> in = shared_strings_reader();
    // Set before the pass. Every failure path below puts it back to -1 and drops the texts kept so
    // far, so the next request tries the whole pass again instead of trusting a partial result.
    sst_count = 0;
    try {
        sst_count = scan_in_slices(
            *in, [&](uint32_t k, std::string_view item) { if (wanted.count(k)) sst_text.emplace(k, decode_string_item(item)); },
            [&](const char* why) { return bad_shared_strings(why); });
    } catch (const ooxml::Error& e) {
        sst_count = -1;
        sst_text.clear();
        throw from_package_error(e);
    } catch (...) {
        sst_count = -1;
        sst_text.clear();
        throw;
    }
}

// The same pass keeping nothing: every item must parse. What a verifying open checks, in
// the memory of a slice whatever the part's size.
void Workbook::Impl::check_shared_strings() const {
    // Keeps nothing, so its memory is bounded by the slice buffer, not by the size of the part.
    std::unique_ptr<ooxml::PartReader> in = shared_strings_reader();
    try {
        scan_in_slices(
            *in,
            [&](uint32_t k, std::string_view item) {
                // The error names the item's index, counted from 0.
                if (!string_item_parses(item))
                    throw bad_shared_strings(QStringLiteral("item %1 does not parse").arg(k).toUtf8().constData());
            },
            [&](const char* why) { return bad_shared_strings(why); });
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
}

// Finds where each <si> item begins without parsing the part, the whole part held: four
// bytes an item; the texts are decoded when first asked for.
void Workbook::Impl::load_shared_strings() {
    // Set first and reset on every failure, so a failed load is attempted again on the next
    // request.
    sst_loaded = true;
    sst_items.clear();
    // Without the part, every index finds no item and reads as an empty text.
    if (sst_part.empty() || !has_entry(sst_part)) return;
    sst_data = read_entry_bytes(sst_part);
    try {
        // When xml_as_utf8 returns a text, the bytes are replaced by it. Offsets below therefore
        // refer to UTF-8 text.
        if (std::optional<std::string> utf8 = ooxml::xml_as_utf8(sst_data.view(), sst_part)) {
            sst_data = ooxml::Bytes(utf8->size());
            std::memcpy(sst_data.data(), utf8->data(), utf8->size());
        }
    } catch (const ooxml::Error& e) {
        sst_loaded = false;
        throw from_package_error(e);
    }
    // The item offsets are stored as uint32_t, so the part must stay below 0xffffffff bytes.
    if (sst_data.size() >= 0xffffffffu) {
        sst_loaded = false;
        throw Error(ErrorKind::BadPart, QStringLiteral("Part too large: ") + QString::fromStdString(sst_part));
    }
    const char* const begin = sst_data.data();
    SharedStringsScanner scan;
    try {
        // The whole part is scanned in one call with final set. Each item's offset from the start
        // of the data is recorded.
        scan.feed(begin, begin + sst_data.size(), true,
                  [&](uint32_t, std::string_view item) { sst_items.push_back(static_cast<uint32_t>(item.data() - begin)); },
                  [&](const char* why) { return bad_shared_strings(why); });
    } catch (...) {
        sst_loaded = false;
        sst_items.clear();
        throw;
    }
}

// ---------------------------------------------------------------------------------
// Styles: the wrap-text variants of cell formats
// ---------------------------------------------------------------------------------

void Workbook::Impl::ensure_styles() {
    // Does nothing once a styles document exists. Otherwise it builds a minimal stylesheet: one
    // font, the two standard fills, one border, one cell style format, one cell format (index 0,
    // number format 0) and the "Normal" style.
    if (styles) return;
    styles = std::make_unique<pugi::xml_document>();
    parse_part(*styles, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)",
               "styles");
    // A relationship and an Override are added only when no styles part was named. If a part was
    // named but missing from the package, that name is reused without adding either.
    if (styles_part.empty()) {
        styles_part = wb_dir + "styles.xml";
        add_relationship(kRelStyles, "styles.xml");
        add_override("/" + styles_part, "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
    }
    // Marked changed so that the new stylesheet is written at the next save.
    styles_dirty = true;
    // Reindexing gives xf_formats exactly one entry (format 0) and sets xf_in_file to 1.
    index_styles();
}

// A missing cellXfs is created as the last child of the stylesheet. Only "xf" children go into
// `list`, so a format's position in `list` is its cell-format index.
pugi::xml_node Workbook::Impl::cell_formats(std::vector<pugi::xml_node>& list) {
    ensure_styles();
    pugi::xml_node root = styles->document_element();
    pugi::xml_node xfs = child(root, "cellXfs");
    if (!xfs) xfs = root.append_child((prefix_of(root) + "cellXfs").c_str());
    for (pugi::xml_node xf : xfs.children())
        if (local_name(xf.name()) == "xf") list.push_back(xf);
    return xfs;
}

// A copy of `source`, or a plain format with all five ids set to 0. It is appended after the
// `count` existing formats, so its index is `count`.
pugi::xml_node Workbook::Impl::append_format(pugi::xml_node xfs, pugi::xml_node source, int source_index, int count) {
    pugi::xml_node xf = source ? xfs.append_copy(source)
                               : xfs.append_child((prefix_of(styles->document_element()) + "xf").c_str());
    if (!source) {
        for (const char* a : {"numFmtId", "fontId", "fillId", "borderId", "xfId"}) xf.append_attribute(a) = 0;
    }
    // The count attribute is only updated when the file has one.
    if (xfs.attribute("count")) xfs.attribute("count") = count + 1;
    styles_dirty = true;
    const bool indexed = source && source_index >= 0 && source_index < static_cast<int>(xf_formats.size());
    // The entry is pushed in step with the new element, so xf_formats stays aligned with cellXfs
    // by index. A copy takes over its source's entry; a plain format gets format 0.
    xf_formats.push_back(indexed ? xf_formats[static_cast<size_t>(source_index)] : number_format_of(0));
    return xf;
}

namespace {

// Returns a null node for an index outside the list, and callers then build a plain format. For
// example, a cell style of 40 in a stylesheet with 10 formats.
pugi::xml_node format_at(const std::vector<pugi::xml_node>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : pugi::xml_node();
}

// Adds the attribute when missing and overwrites it when present, so repeated calls never
// duplicate it.
void set_attribute(pugi::xml_node node, const char* name, int value) {
    if (!node.attribute(name)) node.append_attribute(name);
    node.attribute(name) = value;
}

}  // namespace

// The result is cached per (base, wrap), so the same request never appends a second format. For
// example, base 3 without wrapping and 10 formats in cellXfs: a request for wrap appends format
// 10, and (3, true) maps to 10 from then on.
int Workbook::Impl::xf_with_wrap(int base, bool wrap) {
    auto key = std::make_pair(base, wrap);
    auto it = wrap_xf.find(key);
    if (it != wrap_xf.end()) return it->second;
    std::vector<pugi::xml_node> list;
    pugi::xml_node xfs = cell_formats(list);
    pugi::xml_node source = format_at(list, base);
    // an existing format already saying so serves
    if (source) {
        pugi::xml_node al = child(source, "alignment");
        bool has = al && al.attribute("wrapText").as_bool(false);
        // The existing format is cached too, so the next call skips the scan.
        if (has == wrap) return wrap_xf[key] = base;
    }
    // The new format goes at the end of cellXfs, so its index is the current number of formats.
    const int index = static_cast<int>(list.size());
    pugi::xml_node xf = append_format(xfs, source, base, index);
    set_attribute(xf, "applyAlignment", 1);
    pugi::xml_node al = child(xf, "alignment");
    // An alignment element is created when the copy has none.
    if (!al) al = xf.prepend_child((prefix_of(styles->document_element()) + "alignment").c_str());
    if (wrap)
        set_attribute(al, "wrapText", 1);
    else
        al.remove_attribute("wrapText");
    return wrap_xf[key] = index;
}

// For example, {id 14, empty code} returns 14. So does {id 200, code C} when 200 here also has
// code C. When 200 here means something else, the first custom id with code C is returned. If none
// has it, C is added under a new id.
int Workbook::Impl::number_format_id(const NumberFormat& format) {
    const auto custom = format_codes.find(format.id);
    const QString here = custom != format_codes.end() ? custom->second : builtin_date_format_code(format.id);
    // a built-in whose code follows the locale is only known by its id
    if (format.code.isEmpty() || here == format.code) return format.id;
    for (const auto& [id, code] : format_codes)
        if (code == format.code) return id;
    // a custom format of that code, under the first id no format uses (custom ones begin at 164)
    ensure_styles();
    pugi::xml_node root = styles->document_element();
    pugi::xml_node fmts = child(root, "numFmts");
    // A new numFmts element is placed before every other element of the stylesheet.
    if (!fmts) fmts = root.prepend_child((prefix_of(root) + "numFmts").c_str());  // the first of the styles
    std::set<int> used;
    int count = 0;
    for (pugi::xml_node f : fmts.children())
        if (local_name(f.name()) == "numFmt") {
            // A numFmt with no id counts as 0. Only ids in this element are collected; built-in
            // ids are below 164 anyway.
            used.insert(f.attribute("numFmtId").as_int(0));
            ++count;
        }
    // For example, with custom ids 164 and 165 already used, the new format gets 166.
    int id = 164;
    while (used.count(id)) ++id;
    pugi::xml_node f = fmts.append_child((prefix_of(root) + "numFmt").c_str());
    f.append_attribute("numFmtId") = id;
    f.append_attribute("formatCode") = format.code.toUtf8().constData();
    // The count attribute is set to the number of numFmt elements, including the new one.
    set_attribute(fmts, "count", count + 1);
    // Recorded here so that number_format_of and later calls to this method see the new code.
    format_codes[id] = format.code;
    styles_dirty = true;
    return id;
}

int Workbook::Impl::xf_with_date(int base, const NumberFormat& format) {
    // a value showing no date format (made here, not read) shows the built-in date and time (22, "m/d/yy h:mm")
    const int id = shows_date(format) ? number_format_id(format) : 22;
    // When base already shows a date with exactly this id, it is used unchanged.
    if (const XfNumberFormat* f = date_format(base); f && f->format.id == id) return base;
    // The cache is keyed by the resolved id, not by the code. Two equal codes coming from
    // different ids therefore share one new format.
    auto it = date_xf.find({base, id});
    if (it != date_xf.end()) return it->second;
    std::vector<pugi::xml_node> list;
    pugi::xml_node xfs = cell_formats(list);
    const int index = static_cast<int>(list.size());
    // A copy of base keeps its font, fill, border and alignment, and only the number format
    // changes. A base with no format behind it gets a plain one.
    pugi::xml_node xf = append_format(xfs, format_at(list, base), base, index);
    set_attribute(xf, "numFmtId", id);
    set_attribute(xf, "applyNumberFormat", 1);
    // append_format copied base's number format entry. It is replaced by the new id's, so
    // date_format reports the new format.
    xf_formats.back() = number_format_of(id);
    return date_xf[{base, id}] = index;
}

// ---------------------------------------------------------------------------------
// Package structure edits
// ---------------------------------------------------------------------------------

std::string Workbook::Impl::add_relationship(const char* type, const std::string& target) {
    // The new id is "rId" plus one more than the highest number after "rId" among the existing
    // ids. For example, rId1, rId3 and "rIdx" (read as 0) give rId4. Ids of another form are
    // ignored.
    pugi::xml_node root = workbook_rels.document_element();
    int max_id = 0;
    for (pugi::xml_node r : root.children()) {
        std::string id = r.attribute("Id").value();
        if (id.starts_with("rId")) max_id = std::max(max_id, std::atoi(id.c_str() + 3));
    }
    std::string id = "rId" + std::to_string(max_id + 1);
    pugi::xml_node r = root.append_child((prefix_of(root) + "Relationship").c_str());
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = type;
    r.append_attribute("Target") = target.c_str();
    structure_dirty = true;
    return id;
}

// Removes only the first Relationship with this id. The structure is marked changed even when none
// matched.
void Workbook::Impl::remove_relationship(const std::string& id) {
    pugi::xml_node root = workbook_rels.document_element();
    for (pugi::xml_node r : root.children())
        if (id == r.attribute("Id").value()) {
            root.remove_child(r);
            break;
        }
    structure_dirty = true;
}

// The Override is appended to the content types; existing entries are not searched.
void Workbook::Impl::add_override(const std::string& part_name, const char* content_type) {
    pugi::xml_node root = content_types.document_element();
    pugi::xml_node o = root.append_child((prefix_of(root) + "Override").c_str());
    o.append_attribute("PartName") = part_name.c_str();
    o.append_attribute("ContentType") = content_type;
    structure_dirty = true;
}

// Removes only the first Override for this part name.
void Workbook::Impl::remove_override(const std::string& part_name) {
    pugi::xml_node root = content_types.document_element();
    for (pugi::xml_node o : root.children())
        if (part_name == o.attribute("PartName").value()) {
            root.remove_child(o);
            break;
        }
    structure_dirty = true;
}

// A part made in memory is simply forgotten. A part stored in the package is recorded for removal
// at save. A name that is in neither changes nothing.
void Workbook::Impl::delete_part(const std::string& part) {
    new_parts.erase(part);
    if (has_entry(part)) deleted_parts.insert(part);
}

void Workbook::Impl::drop_calc_chain() {
    // The calculation chain lists formula cells; a stale one makes Excel repair the file.
    // Excel rebuilds it when it is missing.
    if (calc_chain_part.empty()) return;
    pugi::xml_node root = workbook_rels.document_element();
    // Only the first calcChain relationship is removed.
    for (pugi::xml_node r : root.children())
        if (ends_with(r.attribute("Type").value(), "/calcChain")) {
            root.remove_child(r);
            break;
        }
    remove_override("/" + calc_chain_part);
    delete_part(calc_chain_part);
    // Cleared so that later calls return at once.
    calc_chain_part.clear();
    structure_dirty = true;
}

void Workbook::Impl::check_writable() const {
    if (read_only) throw Error(ErrorKind::ReadOnly, QStringLiteral("The workbook was opened read-only"));
}

// An exact, case-sensitive match. For example, "sheet1" does not find "Sheet1", while
// check_new_name would still refuse "sheet1" as a new name.
int Workbook::Impl::index_of(const QString& name) const {
    for (size_t i = 0; i < sheets.size(); ++i)
        if (sheets[i]->name == name) return static_cast<int>(i);
    return -1;
}

// `except` lets a rename skip its own entry, so "data" can become "Data". Another sheet of the
// same name in any letter case is refused.
void Workbook::Impl::check_new_name(const QString& name, const SheetEntry* except) const {
    validate_sheet_name(name);
    for (const auto& e : sheets)
        if (e.get() != except && e->name.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(ErrorKind::InvalidName, QStringLiteral("A sheet of that name exists already: ") + name);
}

// Can be null only for a workbook part without <sheets>, which load_structure rejects. create
// includes the element.
pugi::xml_node Workbook::Impl::sheets_node() { return child(workbook.document_element(), "sheets"); }

// `before` is the sheet order before the edit. Each scoped name's old position is mapped to the
// same entry's new position by identity. For example, removing A from [A, B, C] makes localSheetId
// 2 become 1 and drops names scoped to 0. Positions outside the old list are left alone.
void Workbook::Impl::renumber_sheet_references(const std::vector<SheetEntry*>& before) {
    // defined names scoped to a sheet carry its position; the workbook view its active tab
    pugi::xml_node root = workbook.document_element();
    if (pugi::xml_node names = child(root, "definedNames")) {
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node n : names.children()) {
            pugi::xml_attribute a = n.attribute("localSheetId");
            if (!a) continue;
            int old = a.as_int(-1);
            if (old < 0 || old >= static_cast<int>(before.size())) continue;
            int now = -1;
            for (size_t i = 0; i < sheets.size(); ++i)
                if (sheets[i].get() == before[static_cast<size_t>(old)]) now = static_cast<int>(i);
            if (now < 0)
                drop.push_back(n);
            else
                a = now;
        }
        // Removed only after the walk, so the children are not changed while they are being
        // iterated.
        for (auto n : drop) names.remove_child(n);
    }
    // When the active sheet was removed, the first sheet takes over.
    bool active_gone = std::none_of(sheets.begin(), sheets.end(), [&](const auto& e) { return e.get() == active_entry; });
    if (active_gone) {
        active_entry = sheets.front().get();
        // the sheet now shown first must be the selected tab, or Excel groups sheets
        try {
            Sheet& s = sheet_of(*active_entry);
            s.d->set_tab_selected(true);
        } catch (const Error&) {
        }
    }
    // Every workbookView gets the new active index. It is written only if the attribute exists or
    // the index is not 0. firstSheet is removed, since it names a tab position that may have
    // shifted.
    if (pugi::xml_node views = child(root, "bookViews"))
        for (pugi::xml_node v : views.children()) {
            int idx = 0;
            for (size_t i = 0; i < sheets.size(); ++i)
                if (sheets[i].get() == active_entry) idx = static_cast<int>(i);
            if (v.attribute("activeTab"))
                v.attribute("activeTab") = idx;
            else if (idx != 0)
                v.append_attribute("activeTab") = idx;
            v.remove_attribute("firstSheet");
        }
    structure_dirty = true;
}

// Sheets are made lazily. A new entry starts empty, and any other entry is read and parsed from
// its part. If loading throws, entry.sheet stays null and the next call tries again.
Sheet& Workbook::Impl::sheet_of(SheetEntry& entry) {
    if (!entry.sheet) {
        auto impl = std::make_unique<Sheet::Impl>();
        impl->wb = this;
        impl->entry = &entry;
        if (entry.is_new)
            impl->load_new();
        else
            impl->load(read_entry_bytes(entry.part));
        entry.sheet.reset(new Sheet(std::move(impl)));
    }
    return *entry.sheet;
}

SheetEntry& Workbook::Impl::new_entry(const QString& name, int index) {
    std::set<std::string> used;
    for (const auto& e : sheets) used.insert(e->part);
    if (pkg)
        for (const std::string& nm : pkg->entries()) used.insert(nm);
    used.insert(deleted_parts.begin(), deleted_parts.end());
    int k = 1;
    std::string part;
    while (true) {
        part = wb_dir + "worksheets/sheet" + std::to_string(k) + ".xml";
        if (!used.count(part) && !new_parts.count(part)) break;
        ++k;
    }
    // a part we deleted in this session keeps its name out of use until the save
    std::string target = part.substr(wb_dir.size());
    auto entry = std::make_unique<SheetEntry>();
    entry->name = name;
    entry->part = part;
    entry->is_new = true;
    entry->is_worksheet = true;
    entry->rid = add_relationship(kRelWorksheet, target);
    add_override("/" + part, kCtWorksheet);
    int max_id = 0;
    pugi::xml_node list = sheets_node();
    // sheetId is one more than the highest sheetId present. It is never reused or compacted.
    for (pugi::xml_node s : list.children()) max_id = std::max(max_id, s.attribute("sheetId").as_int(0));
    // Taken before the vector changes, so the new <sheet> element lands just before the sheet that
    // held this position. An index out of range appends it.
    pugi::xml_node before = index >= 0 && index < static_cast<int>(sheets.size()) ? sheets[static_cast<size_t>(index)]->node
                                                                                 : pugi::xml_node();
    std::string pfx = prefix_of(list);
    pugi::xml_node node = before ? list.insert_child_before((pfx + "sheet").c_str(), before)
                                 : list.append_child((pfx + "sheet").c_str());
    node.append_attribute("name") = name.toUtf8().constData();
    node.append_attribute("sheetId") = max_id + 1;
    // the relationships namespace prefix that this workbook part uses
    std::string rel_prefix;
    // The relationships namespace may be declared under any prefix on the root element. The id
    // attribute must use that same prefix.
    for (pugi::xml_attribute a = workbook.document_element().first_attribute(); a; a = a.next_attribute())
        if (std::string_view(a.value()) == kNsRel && std::string_view(a.name()).starts_with("xmlns:"))
            rel_prefix = std::string(a.name()).substr(6);
    if (rel_prefix.empty()) {
        rel_prefix = "r";
        // When no prefix for the namespace is declared, "r" is declared on the root element.
        workbook.document_element().append_attribute("xmlns:r") = kNsRel;
    }
    node.append_attribute((rel_prefix + ":id").c_str()) = entry->rid.c_str();
    entry->node = node;
    SheetEntry& ref = *entry;
    std::vector<SheetEntry*> before_list;
    for (auto& e : sheets) before_list.push_back(e.get());
    // An out-of-range index appends, matching where the XML node went.
    if (index < 0 || index > static_cast<int>(sheets.size())) index = static_cast<int>(sheets.size());
    sheets.insert(sheets.begin() + index, std::move(entry));
    // Given the order before the insert, so scoped names and the active tab follow their sheets to
    // their new positions.
    renumber_sheet_references(before_list);
    structure_dirty = true;
    return ref;
}

// ---------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------

std::map<std::string, std::string> Workbook::Impl::changed_parts(bool& sheets_set) {
    // Parts made in memory are always included.
    std::map<std::string, std::string> out = new_parts;
    bool any_sheet_dirty = false;
    for (auto& e : sheets)
        if (e->sheet && (e->sheet->d->dirty || e->is_new)) any_sheet_dirty = true;
    // Any sheet in memory that changed, or is new, drops the calculation chain first. That marks
    // the structure changed, so the workbook, its rels part and the content types are written
    // below.
    if (any_sheet_dirty) drop_calc_chain();
    // each sheet written and deflated in its row groups before the next one is written,
    // into the same text, kept for this thread's next save (fresh memory costs a page fault
    // per page); one far larger than usual is let go
    static thread_local std::string xml;
    constexpr size_t kKeptText = 16u << 20;
    // Runs on every exit, including throws, and lets go of a buffer that grew past 16 MiB.
    struct Trim {
        ~Trim() {
            if (xml.capacity() > kKeptText) std::string().swap(xml);
        }
    } trim;
    sheets_set = false;
    for (auto& e : sheets)
        if (e->sheet && (e->sheet->d->dirty || e->is_new)) {
            // Each sheet is handed to the package before the next one reuses `xml`. The piece
            // starts are computed from that same text.
            e->sheet->d->serialize(xml);
            try {
                pkg->set_in_pieces(e->part, xml, e->sheet->d->piece_starts(xml));
            } catch (const ooxml::Error& err) {
                throw from_package_error(err);
            }
            sheets_set = true;
        }
    if (structure_dirty) {
        // These three are always written together, because a relationship edit usually changes the
        // content types and the workbook as well.
        out[wb_part] = serialize(workbook);
        out[wb_rels_part] = serialize(workbook_rels);
        out["[Content_Types].xml"] = serialize(content_types);
    }
    if (styles_dirty && styles) out[styles_part] = serialize(*styles);
    return out;
}

// Formats added this session now count as stored in the file. Sheets are no longer new, and change
// flags clear. The shared-string state and the format caches are kept.
void Workbook::Impl::mark_saved() {
    xf_in_file = xf_formats.size();
    new_parts.clear();
    deleted_parts.clear();
    structure_dirty = false;
    styles_dirty = false;
    for (auto& e : sheets) {
        e->is_new = false;
        if (e->sheet) e->sheet->d->dirty = false;
    }
}

// A deleted part is not removed when a new part of the same name is written in this save.
void Workbook::Impl::write_parts(std::map<std::string, std::string> parts) {
    for (const auto& name : deleted_parts)
        if (!parts.count(name)) pkg->remove(name);
    for (auto& [name, data] : parts) pkg->set(name, std::move(data));
}

file_version::Written Workbook::Impl::save_in_place(const SaveOptions& options) {
    bool sheets_set = false;
    std::map<std::string, std::string> parts = changed_parts(sheets_set);
    file_version::Written written;
    try {
        // nothing to write: the package says which version is on disk, writing nothing
        if (!parts.empty() || sheets_set || !deleted_parts.empty()) write_parts(std::move(parts));
        written = pkg->save({.durable = options.durable, .seams = options.seams});
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
    mark_saved();
    return written;
}

file_version::Written Workbook::Impl::save_to(const QString& target, const SaveOptions& options) {
    bool sheets_set = false;
    std::map<std::string, std::string> parts = changed_parts(sheets_set);
    // The package has no structure parts yet, so the workbook, its rels part, the content types
    // and the styles are always written.
    if (path.isEmpty()) {  // a created workbook: every part comes from memory
        parts[wb_part] = serialize(workbook);
        parts[wb_rels_part] = serialize(workbook_rels);
        parts["[Content_Types].xml"] = serialize(content_types);
        if (styles) parts[styles_part] = serialize(*styles);
    }
    file_version::Written written;
    try {
        write_parts(std::move(parts));
        // `exclusive` is only passed here. save_as sends an exclusive save to this path even when
        // the target is the current file.
        written = pkg->save_as(target, {.durable = options.durable, .exclusive = options.exclusive, .seams = options.seams});
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
    // The workbook now belongs to the target, and a later save() writes there.
    path = target;
    mark_saved();
    return written;
}

// ---------------------------------------------------------------------------------
// Workbook
// ---------------------------------------------------------------------------------

Workbook::Workbook() : d(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;

// The package is opened, then the structure is read, and only after that is the read-only setting
// passed to the package. With verification, every sheet is parsed, and the shared strings are
// checked by streaming. A workbook without the part fails when any sheet has a text cell.
std::unique_ptr<Workbook> Workbook::open(const QString& path, const OpenOptions& options) {
    std::unique_ptr<Workbook> wb(new Workbook());
    wb->d->path = path;
    wb->d->read_only = options.read_only;
    wb->d->open_reader(options.budget);
    wb->d->load_structure();
    if (options.read_only) wb->d->pkg->keep_no_pieces();
    if (options.verify_sheets) {
        // every sheet parsed and indexed (its rows and columns within the sheet's limits)
        for (auto& e : wb->d->sheets) wb->d->sheet_of(*e);
        // All sheets were just loaded, so the references cover the whole workbook.
        if (!wb->d->sst_part.empty() && wb->d->has_entry(wb->d->sst_part))
            wb->d->check_shared_strings();
        else if (!wb->d->shared_string_refs().empty())
            throw missing_shared_strings(wb->d->sst_part);
    }
    return wb;
}

// Such a workbook has no path, so it always counts as modified and save() throws. save_as writes
// it through save_to, which rewrites its structure parts as for a created workbook. Verification
// here parses the sheets only, not the shared strings.
std::unique_ptr<Workbook> Workbook::open_bytes(std::string bytes, const OpenOptions& options) {
    std::unique_ptr<Workbook> wb(new Workbook());
    wb->d->read_only = options.read_only;
    try {
        wb->d->pkg = ooxml::Package::from_bytes(std::move(bytes), options.budget);
    } catch (const ooxml::Error& e) {
        throw from_package_error(e);
    }
    wb->d->load_structure();
    if (options.verify_sheets)
        for (auto& e : wb->d->sheets) wb->d->sheet_of(*e);
    return wb;
}

// The styles part is registered first (rId1) and the sheet second (rId2, sheet1.xml). The first
// sheet is loaded at once, so it is in memory and is written as new at the first save.
std::unique_ptr<Workbook> Workbook::create(const QString& first_sheet_name) {
    validate_sheet_name(first_sheet_name);
    std::unique_ptr<Workbook> wb(new Workbook());
    Impl& d = *wb->d;
    d.pkg = ooxml::Package::create();
    d.wb_part = "xl/workbook.xml";
    d.wb_dir = "xl/";
    d.wb_rels_part = "xl/_rels/workbook.xml.rels";
    parse_part(d.content_types, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)",
               "[Content_Types].xml");
    parse_part(d.workbook, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><workbookPr/><bookViews><workbookView activeTab="0"/></bookViews><sheets/></workbook>)",
               "workbook");
    parse_part(d.workbook_rels, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)",
               "rels");
    // The package's own .rels has its own rId1, separate from the workbook's relationships. It
    // stays in new_parts until a save writes it.
    d.new_parts["_rels/.rels"] = std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type=")") +
                                 kRelOfficeDoc + R"(" Target="xl/workbook.xml"/></Relationships>)";
    d.ensure_styles();
    SheetEntry& e = d.new_entry(first_sheet_name, 0);
    // Set here because renumber_sheet_references only chooses an active sheet when the one it had
    // is gone.
    d.active_entry = &e;
    d.sheet_of(e);
    (void)kNsMain;
    return wb;
}

QString Workbook::path() const { return d->path; }
bool Workbook::read_only() const { return d->read_only; }

QStringList Workbook::sheet_names() const {
    QStringList out;
    for (const auto& e : d->sheets) out << e->name;
    return out;
}
int Workbook::sheet_count() const { return static_cast<int>(d->sheets.size()); }
bool Workbook::has_sheet(const QString& name) const { return d->index_of(name) >= 0; }
int Workbook::sheet_index(const QString& name) const { return d->index_of(name); }

// Both forms load through d, which a const method may still change through the pointer, so the
// const version does the work.
Sheet& Workbook::sheet(const QString& name) { return const_cast<Sheet&>(std::as_const(*this).sheet(name)); }

// An exact, case-sensitive lookup. An unknown name throws NoSuchSheet.
const Sheet& Workbook::sheet(const QString& name) const {
    int i = d->index_of(name);
    if (i < 0) throw Error(ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(name));
    return d->sheet_of(*d->sheets[static_cast<size_t>(i)]);
}

Sheet& Workbook::sheet_at(int index) {
    if (index < 0 || index >= sheet_count())
        throw Error(ErrorKind::NoSuchSheet, QStringLiteral("No sheet at position %1").arg(index));
    return d->sheet_of(*d->sheets[static_cast<size_t>(index)]);
}

// Only a sheet that is already stored and unchanged is dropped. Any Sheet& returned for it before
// is destroyed with it, and the next access reads it again from the package. An unknown name does
// nothing.
void Workbook::release_sheet(const QString& name) {
    const int i = d->index_of(name);
    if (i < 0) return;
    SheetEntry& e = *d->sheets[static_cast<size_t>(i)];
    if (e.sheet && !e.is_new && !e.sheet->d->dirty) e.sheet.reset();
}

bool Workbook::sheet_in_memory(const QString& name) const {
    const int i = d->index_of(name);
    return i >= 0 && d->sheets[static_cast<size_t>(i)]->sheet != nullptr;
}

Sheet& Workbook::append_sheet(const QString& name) { return insert_sheet(name, sheet_count()); }

// The checks come first, so a failure leaves the workbook untouched. The new sheet is created
// empty and in memory.
Sheet& Workbook::insert_sheet(const QString& name, int index) {
    d->check_writable();
    d->check_new_name(name, nullptr);
    SheetEntry& e = d->new_entry(name, index);
    return d->sheet_of(e);
}

void Workbook::remove_sheet(const QString& name) {
    d->check_writable();
    int i = d->index_of(name);
    if (i < 0) throw Error(ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(name));
    // The last sheet cannot be removed.
    if (d->sheets.size() == 1) throw Error(ErrorKind::InvalidName, QStringLiteral("A workbook keeps at least one sheet"));
    std::vector<SheetEntry*> before;
    for (auto& e : d->sheets) before.push_back(e.get());
    SheetEntry& e = *d->sheets[static_cast<size_t>(i)];
    // The <sheet> node, its relationship, its Override, its part and the part's own rels part all
    // go before the entry is dropped.
    d->sheets_node().remove_child(e.node);
    d->remove_relationship(e.rid);
    d->remove_override("/" + e.part);
    d->delete_part(e.part);
    d->delete_part(rels_part_of(e.part));
    d->drop_calc_chain();
    // Holds the entry until the function returns, so the pointers in `before` still name a live
    // object while renumber_sheet_references compares them.
    std::unique_ptr<SheetEntry> gone = std::move(d->sheets[static_cast<size_t>(i)]);
    d->sheets.erase(d->sheets.begin() + i);
    d->renumber_sheet_references(before);
}

void Workbook::rename_sheet(const QString& old_name, const QString& new_name) {
    d->check_writable();
    int i = d->index_of(old_name);
    if (i < 0) throw Error(ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(old_name));
    SheetEntry& e = *d->sheets[static_cast<size_t>(i)];
    // Comes after the existence check, so renaming a missing sheet to its own name still throws.
    if (old_name == new_name) return;
    d->check_new_name(new_name, &e);
    e.name = new_name;
    e.node.attribute("name") = new_name.toUtf8().constData();
    d->structure_dirty = true;
}

void Workbook::move_sheet(const QString& name, int new_index) {
    d->check_writable();
    int i = d->index_of(name);
    if (i < 0) throw Error(ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(name));
    // Out-of-range positions are clamped. For example, moving A in [A, B, C] to 5 gives [B, C, A].
    new_index = std::clamp(new_index, 0, sheet_count() - 1);
    if (i == new_index) return;
    std::vector<SheetEntry*> before;
    for (auto& e : d->sheets) before.push_back(e.get());
    std::unique_ptr<SheetEntry> e = std::move(d->sheets[static_cast<size_t>(i)]);
    d->sheets.erase(d->sheets.begin() + i);
    d->sheets.insert(d->sheets.begin() + new_index, std::move(e));
    pugi::xml_node list = d->sheets_node();
    SheetEntry& moved = *d->sheets[static_cast<size_t>(new_index)];
    // The XML node is moved to match the vector: before the node of the sheet now following it, or
    // to the end.
    if (new_index + 1 < sheet_count())
        list.insert_move_before(moved.node, d->sheets[static_cast<size_t>(new_index + 1)]->node);
    else
        list.append_move(moved.node);
    d->renumber_sheet_references(before);
}

Sheet& Workbook::replace_sheet(const QString& name) {
    d->check_writable();
    int i = d->index_of(name);
    if (i < 0) throw Error(ErrorKind::NoSuchSheet, QStringLiteral("Worksheet %1 does not exist.").arg(name));
    // Remembered because removing the old sheet moves the active tab to the first sheet when the
    // old one was active.
    bool was_active = d->sheets[static_cast<size_t>(i)].get() == d->active_entry;
    // a hidden sheet stays hidden
    const std::string state = d->sheets[static_cast<size_t>(i)]->node.attribute("state").value();
    // the new sheet goes in under a placeholder name, the old one goes, the name comes back
    QString temp = QStringLiteral("~replace~%1").arg(i);
    // The placeholder name skips the name checks. Inserted at i, the new sheet lands before the
    // old one, which then sits at i + 1.
    SheetEntry& fresh = d->new_entry(temp, i);
    // Also drops the calculation chain and renumbers scoped names. Names scoped to the old sheet
    // are dropped, not moved over.
    remove_sheet(name);
    fresh.name = name;
    fresh.node.attribute("name") = name.toUtf8().constData();
    // The fresh node has no state attribute yet, so appending one cannot duplicate it.
    if (!state.empty()) fresh.node.append_attribute("state") = state.c_str();
    if (was_active) d->active_entry = &fresh;
    return d->sheet_of(fresh);
}

bool Workbook::modified() const {
    // A workbook without a path has nothing stored to match, so it always counts as modified.
    if (d->path.isEmpty()) return true;
    if (d->structure_dirty || d->styles_dirty || !d->deleted_parts.empty() || !d->new_parts.empty()) return true;
    for (auto& e : d->sheets)
        if (e->is_new || (e->sheet && e->sheet->d->dirty)) return true;
    return false;
}

file_version::Written Workbook::save(const SaveOptions& options) {
    d->check_writable();
    if (d->path.isEmpty()) throw Error(ErrorKind::WriteFailed, QStringLiteral("The workbook has no path yet"));
    return d->save_in_place(options);
}

file_version::Written Workbook::save_as(const QString& path, const SaveOptions& options) {
    d->check_writable();
    // Paths are compared as absolute paths. An exclusive save always goes through save_to.
    if (!options.exclusive && !d->path.isEmpty() && QFileInfo(path).absoluteFilePath() == QFileInfo(d->path).absoluteFilePath())
        return d->save_in_place(options);
    return d->save_to(path, options);
}

// Only the Impl pointers change hands. Sheets point to their own Impl, so they follow it to the
// other workbook.
void Workbook::swap(Workbook& other) noexcept { std::swap(d, other.d); }

// Without a package, a default Held is returned.
file_version::Held Workbook::held_version() const { return d->pkg ? d->pkg->held_version() : file_version::Held(); }

}  // namespace xlsx
