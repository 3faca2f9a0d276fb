/*
 * Opens, edits and saves a Word package. DocumentImpl parses XML parts only when first asked for
 * and caches them by part name. Each parsed tree is also registered by its root, so an edit to any
 * node can mark the part that owns it as dirty. When the main part lacks styles or settings,
 * copies are taken from the blank package and linked in through a new relationship and a
 * content-type override. Finished body content can be written out early: runs of leading body
 * items are compressed and replaced by processing-instruction markers, and save and part_bytes put
 * those runs back at the markers. load must run once the package is set, before the body or
 * sections are used.
 */
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/docx/blank_package.h"
#include "platform/docx/docx_internal.h"
#include "platform/ooxml/xml.h"
#include "platform/docx/schema_order.h"

namespace docx {

// The message is converted to std::string so that what() returns it as UTF-8.
Error::Error(ErrorKind kind, const QString& message) : std::runtime_error(message.toStdString()), kind_(kind) {}

// Uses 567 twips per centimetre and truncates toward zero, so 2.5 cm gives 1417.5 and then 1417,
// and -1 cm gives -567.
int twips_from_cm(double cm) { return static_cast<int>(std::trunc(cm * 567.0)); }

// The three write-side package errors all become WriteFailed, and the message is kept as it is.
// BadPart is the fallback for any kind the switch does not list.
[[noreturn]] void rethrow(const ooxml::Error& e) {
    ErrorKind k = ErrorKind::BadPart;
    switch (e.kind()) {
        case ooxml::ErrorKind::FileMissing: k = ErrorKind::FileMissing; break;
        case ooxml::ErrorKind::PermissionDenied: k = ErrorKind::PermissionDenied; break;
        case ooxml::ErrorKind::NotZip: k = ErrorKind::NotZip; break;
        case ooxml::ErrorKind::MissingMainPart: k = ErrorKind::NotDocument; break;
        case ooxml::ErrorKind::BadPart: k = ErrorKind::BadPart; break;
        case ooxml::ErrorKind::WriteFailed:
        case ooxml::ErrorKind::ChangedOnDisk:
        case ooxml::ErrorKind::Exists: k = ErrorKind::WriteFailed; break;
    }
    throw Error(k, e.message());
}

// ---- XML helpers ----------------------------------------------------------------

std::string utf8(const QString& s) {
    // Passing the explicit size keeps embedded NUL bytes instead of stopping at the first one.
    QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QString qstr(const char* s) { return QString::fromUtf8(s); }

void set_attr(pugi::xml_node n, const char* name, const char* val) {
    // Overwrites an existing attribute in place rather than appending a second one, so the
    // attribute's position and uniqueness are kept.
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(val);
}

void set_attr(pugi::xml_node n, const char* name, long long val) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(val);
}

void set_val(pugi::xml_node n, const char* val) { set_attr(n, "w:val", val); }

// An OOXML on/off element with no w:val counts as on. Only the exact, case-sensitive values "0",
// "false" and "off" turn it off, so "1", "on" and any other text read as true.
bool on_off_value(pugi::xml_node n) {
    pugi::xml_attribute v = n.attribute("w:val");
    if (!v) return true;
    std::string_view s = v.value();
    return !(s == "0" || s == "false" || s == "off");
}

const char* side_name(BorderSide side) {
    switch (side) {
        case BorderSide::Top: return "w:top";
        case BorderSide::Left: return "w:left";
        case BorderSide::Bottom: return "w:bottom";
        case BorderSide::Right: return "w:right";
        case BorderSide::InsideH: return "w:insideH";
        case BorderSide::InsideV: return "w:insideV";
    }
    // Reached only for values outside the enumerators.
    return "w:top";
}

// Strips surrounding whitespace and one leading '#'. "auto" matches in any case and is returned in
// lower case. Anything else must be exactly six hex digits and comes back in upper case, so "
// #ff00aa " gives "FF00AA" while "fff" or "#12345G" throws InvalidArgument.
QString normalize_color(const QString& c) {
    QString s = c.trimmed();
    if (s.startsWith(u'#')) s.remove(0, 1);
    if (s.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0) return QStringLiteral("auto");
    bool ok = s.size() == 6;
    for (QChar ch : s) ok = ok && ch.isLetterOrNumber() && QStringLiteral("0123456789abcdefABCDEF").contains(ch);
    if (!ok) throw Error(ErrorKind::InvalidArgument, QStringLiteral("색상 값(RRGGBB)이 아닙니다: ") + c);
    return s.toUpper();
}

void write_border(pugi::xml_node parent, const char* edge, const Border& b) {
    // ensure finds or creates the edge element. Its old attributes are cleared first, so none from
    // a previous border (such as a theme colour) survive next to the new ones.
    pugi::xml_node e = schema::ensure(parent, edge);
    e.remove_attributes();
    set_val(e, utf8(b.style).c_str());
    set_attr(e, "w:sz", static_cast<long long>(b.size));
    set_attr(e, "w:space", static_cast<long long>(b.space));
    set_attr(e, "w:color", utf8(normalize_color(b.color)).c_str());
}

namespace {
// Built-in names Word keeps in lower case in the file, as python-docx and Word show them.
constexpr const char* kLowerCaseNames[] = {"caption", "footer", "header", "heading 1", "heading 2", "heading 3",
                                           "heading 4", "heading 5", "heading 6", "heading 7", "heading 8",
                                           "heading 9", "title", "subtitle"};
}  // namespace

// Capitalizes only an exact lower-case match from the table, so "heading 1" shows as "Heading 1"
// while "Heading 1" or "Normal" pass through unchanged.
QString ui_style_name(const QString& stored) {
    for (const char* n : kLowerCaseNames)
        if (stored == QLatin1String(n)) {
            QString s = stored;
            s[0] = s[0].toUpper();
            return s;
        }
    return stored;
}

// Matches the table case-insensitively and returns its lower-case spelling, so "HEADING 1" is
// stored as "heading 1"; other names are kept as typed.
QString stored_style_name(const QString& ui) {
    for (const char* n : kLowerCaseNames)
        if (ui.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return QString::fromLatin1(n);
    return ui;
}

// ---- DocumentImpl ------------------------------------------------------------------

DocumentImpl::~DocumentImpl() = default;

// A part counts as present once it is in memory, so parts created in this session are seen before
// they have been saved.
bool DocumentImpl::has_part(const std::string& name) const { return xml.count(name) || package->has(name); }

// Returns the bytes held in the package, which do not include edits made to an already parsed
// tree.
std::string DocumentImpl::read_part(const std::string& name) const {
    try {
        return package->read(name);
    } catch (const ooxml::Error& e) {
        rethrow(e);
    }
}

// Package entries come first, followed by parts that exist only in memory, so no name appears
// twice.
std::vector<std::string> DocumentImpl::part_names() const {
    std::vector<std::string> names = package->entries();
    for (auto& [n, _] : xml)
        if (!package->has(n)) names.push_back(n);
    return names;
}

// Parts parsed here start clean. They are held by unique_ptr so that returned references and the
// pointers in by_root stay valid as the map grows.
XmlPart& DocumentImpl::part(const std::string& name) {
    auto it = xml.find(name);
    if (it != xml.end()) return *it->second;
    auto p = std::make_unique<XmlPart>();
    p->name = name;
    try {
        ooxml::parse_part(p->doc, *package, name);
    } catch (const ooxml::Error& e) {
        rethrow(e);
    }
    XmlPart& ref = *p;
    // by_root lets mark and part_name_of go from any node's root to its part.
    by_root[p->doc.internal_object()] = &ref;
    xml.emplace(name, std::move(p));
    return ref;
}

// The new part is dirty, so it is written on save. Assigning through xml[name] replaces any cached
// part with the same name.
XmlPart& DocumentImpl::new_xml_part(const std::string& name, const std::string& xml_text) {
    auto p = std::make_unique<XmlPart>();
    p->name = name;
    try {
        ooxml::parse_xml(p->doc, xml_text, name);
    } catch (const ooxml::Error& e) {
        rethrow(e);
    }
    p->dirty = true;
    XmlPart& ref = *p;
    by_root[p->doc.internal_object()] = &ref;
    xml[name] = std::move(p);
    return ref;
}

void DocumentImpl::mark(pugi::xml_node n) {
    // Nodes from trees that were never registered, such as a temporary copy, are ignored.
    auto it = by_root.find(n.root().internal_object());
    if (it != by_root.end()) it->second->dirty = true;
}

std::string DocumentImpl::part_name_of(pugi::xml_node n) const {
    auto it = by_root.find(n.root().internal_object());
    // A node from an unregistered tree is reported as belonging to the main part.
    return it != by_root.end() ? it->second->name : main_part;
}

// When the .rels part is missing, an empty Relationships part is created. Because it is new, it is
// dirty and will be written on save even if nothing is added to it.
XmlPart& DocumentImpl::rels_of(const std::string& part_name) {
    const std::string name = ooxml::rels_part_of(part_name);
    if (has_part(name)) return part(name);
    return new_xml_part(name,
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>");
}

// Returns an empty string for an unknown id or an External target. Internal targets are resolved
// against the source part's directory.
std::string DocumentImpl::target_of(const std::string& source, const std::string& rel_id) {
    XmlPart& rels = rels_of(source);
    for (pugi::xml_node r : rels.doc.document_element().children("Relationship")) {
        if (rel_id == r.attribute("Id").value()) {
            if (std::string_view(r.attribute("TargetMode").value()) == "External") return {};
            return ooxml::resolve_target(ooxml::dir_of(source), r.attribute("Target").value());
        }
    }
    return {};
}

std::string DocumentImpl::add_relationship(const std::string& source, const char* type,
                                           const std::string& target_part) {
    XmlPart& rels = rels_of(source);
    pugi::xml_node root = rels.doc.document_element();
    // The search starts at the id count plus one and counts up until an id is free. With rId1,
    // rId2 and rId5 present, n starts at 4 and rId4 is free, so it is used.
    std::set<std::string> ids;
    for (pugi::xml_node r : root.children("Relationship")) ids.insert(r.attribute("Id").value());
    int n = static_cast<int>(ids.size()) + 1;
    std::string id;
    do id = "rId" + std::to_string(n++);
    while (ids.count(id));
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = type;
    r.append_attribute("Target") = ooxml::relative_target(source, target_part).c_str();
    rels.dirty = true;
    return id;
}

// PartName is stored with a leading '/'. If an override for the part already exists, the call does
// nothing and the existing content type is kept.
void DocumentImpl::add_override(const std::string& part_name, const char* content_type) {
    XmlPart& ct = part("[Content_Types].xml");
    pugi::xml_node root = ct.doc.document_element();
    const std::string pn = "/" + part_name;
    for (pugi::xml_node o : root.children("Override"))
        if (pn == o.attribute("PartName").value()) return;
    pugi::xml_node o = root.append_child("Override");
    o.append_attribute("PartName") = pn.c_str();
    o.append_attribute("ContentType") = content_type;
    ct.dirty = true;
}

// Extensions are compared case-insensitively, so "PNG" matches an existing "png". A new Default is
// placed first among the root's children.
void DocumentImpl::add_default(const char* extension, const char* content_type) {
    XmlPart& ct = part("[Content_Types].xml");
    pugi::xml_node root = ct.doc.document_element();
    for (pugi::xml_node d : root.children("Default"))
        if (QString::fromUtf8(d.attribute("Extension").value()).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return;
    pugi::xml_node d = root.prepend_child("Default");
    d.append_attribute("Extension") = extension;
    d.append_attribute("ContentType") = content_type;
    ct.dirty = true;
}

// Tries numbers from 1 upward and returns the first free name, so prefix "word/styles" and suffix
// ".xml" give "word/styles1.xml" when that name is unused.
std::string DocumentImpl::unused_name(const std::string& prefix, const std::string& suffix) const {
    for (int i = 1;; ++i) {
        std::string n = prefix + std::to_string(i) + suffix;
        if (!has_part(n)) return n;
    }
}

namespace {
// The relationship of `type` from `source` (first one), as an absolute part name.
std::string related_part(DocumentImpl& d, const std::string& source, const char* type) {
    // Takes the first non-External relationship of the type in document order. load calls this
    // with an empty source, after checking that "_rels/.rels" exists.
    XmlPart& rels = d.rels_of(source);
    for (pugi::xml_node r : rels.doc.document_element().children("Relationship"))
        if (std::string_view(r.attribute("Type").value()) == type &&
            std::string_view(r.attribute("TargetMode").value()) != "External")
            return ooxml::resolve_target(ooxml::dir_of(source), r.attribute("Target").value());
    return {};
}
}  // namespace

namespace {
// A part the main part relates to by type (cached in `name`); a document without it gets
// the blank package's.
XmlPart& related_or_blank(DocumentImpl& d, std::string& name, const char* rel_type, const char* content_type,
                          const std::string& blank_part) {
    // The resolved name is cached in `name`, so later calls skip the relationship lookup. If the
    // relationship is missing, or points to a part that does not exist, a new part is made from
    // the blank copy. Its name is the blank file's stem, with ".xml" cut off, numbered from 1 in
    // the main part's directory. It then gets a relationship from the main part and a content-type
    // override.
    if (name.empty()) {
        name = related_part(d, d.main_part, rel_type);
        if (name.empty() || !d.has_part(name)) {
            const std::string file = blank_part.substr(blank_part.rfind('/') + 1);
            name = d.unused_name(ooxml::dir_of(d.main_part) + file.substr(0, file.size() - 4), ".xml");
            d.new_xml_part(name, detail::blank_package().at(blank_part));
            d.add_relationship(d.main_part, rel_type, name);
            d.add_override(name, content_type);
        }
    }
    return d.part(name);
}
}  // namespace

XmlPart& DocumentImpl::styles() {
    return related_or_blank(*this, styles_part, ns::kRelStyles, ns::kCtStyles, "word/styles.xml");
}

XmlPart& DocumentImpl::settings() {
    return related_or_blank(*this, settings_part, ns::kRelSettings, ns::kCtSettings, "word/settings.xml");
}

void DocumentImpl::load() {
    // The checks run in order, and the first one that fails throws NotDocument with the absolute
    // path.
    auto not_document = [&](const QString& why) {
        return Error(ErrorKind::NotDocument, QStringLiteral("Word 문서가 아닙니다 (%1): %2").arg(why, path));
    };
    if (!has_part("[Content_Types].xml")) throw not_document(QStringLiteral("콘텐츠 형식 파트가 없음"));
    if (!has_part("_rels/.rels")) throw not_document(QStringLiteral("패키지 관계 파트가 없음"));
    main_part = related_part(*this, "", ns::kRelDoc);
    if (main_part.empty() || !has_part(main_part)) throw not_document(QStringLiteral("본문 파트가 없음"));
    XmlPart& main = part(main_part);
    pugi::xml_node root = main.doc.document_element();
    // The root must bind the main namespace under the "w" prefix itself; a document that uses
    // another prefix for it is rejected.
    if (std::string_view(root.name()) != "w:document" ||
        std::string_view(root.attribute("xmlns:w").value()) != ns::kW)
        throw not_document(QStringLiteral("본문 파트가 Word 문서 형식이 아님"));
    body = root.child("w:body");
    // A document without a body gets an empty one, so body is never null after load.
    if (!body) body = root.append_child("w:body");
    main.dirty = true;  // content is appended: the main part is always written
    // relationships and drawings are written with these prefixes
    if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r") = ns::kR;
    (void)part("[Content_Types].xml");
}

// ---- Document -------------------------------------------------------------------

Document::Document() : d(std::make_unique<DocumentImpl>()) {}
Document::~Document() = default;

std::unique_ptr<Document> Document::open(const QString& path) {
    std::unique_ptr<Document> doc(new Document());
    // The path is stored before opening so that load's error messages can name the file.
    doc->d->path = QFileInfo(path).absoluteFilePath();
    try {
        doc->d->package = ooxml::Package::open(path);
    } catch (const ooxml::Error& e) {
        rethrow(e);
    }
    doc->d->load();
    return doc;
}

std::unique_ptr<Document> Document::create() {
    // Every entry of the blank package is copied into a new package. path stays empty until the
    // first save.
    std::unique_ptr<Document> doc(new Document());
    doc->d->package = ooxml::Package::create();
    for (auto& [name, bytes] : detail::blank_package()) doc->d->package->set(name, bytes);
    doc->d->load();
    return doc;
}

QString Document::path() const { return d->path; }

Body Document::body() { return Body({d->body, d.get()}); }
Styles Document::styles() { return Styles(d.get()); }
Settings Document::settings() { return Settings(d.get()); }

// Only direct body children count, so paragraphs inside tables are not scanned. Each paragraph
// whose pPr holds a sectPr ends a section, and the body-level sectPr always comes last. That last
// sectPr is created and marked dirty when missing, so the result is never empty and the call may
// change the tree.
std::vector<Section> Document::sections() {
    std::vector<Section> out;
    for (pugi::xml_node c = d->body.first_child(); c; c = c.next_sibling()) {
        if (std::string_view(c.name()) == "w:p") {
            if (pugi::xml_node s = c.child("w:pPr").child("w:sectPr")) out.emplace_back(detail::Handle{s, d.get()});
        }
    }
    pugi::xml_node last = d->body.child("w:sectPr");
    if (!last) {
        last = d->body.append_child("w:sectPr");
        d->mark(last);
    }
    out.emplace_back(detail::Handle{last, d.get()});
    return out;
}

Section Document::add_section(SectionStart start) {
    std::vector<Section> all = sections();
    pugi::xml_node final_props = all.back().node();
    // The content so far ends with a paragraph carrying a copy of the final section
    // properties (its own headers and footers); the final ones, now the new section's,
    // lose their header and footer references and so show the previous section's.
    pugi::xml_node p = d->body.insert_child_before("w:p", final_props);
    pugi::xml_node ppr = p.append_child("w:pPr");
    ppr.append_copy(final_props);
    for (pugi::xml_node c = final_props.first_child(); c;) {
        // The next sibling is saved before removal because a removed node has no sibling to step
        // to.
        pugi::xml_node next = c.next_sibling();
        std::string_view n = c.name();
        if (n == "w:headerReference" || n == "w:footerReference") final_props.remove_child(c);
        c = next;
    }
    Section s({final_props, d.get()});
    s.set_start(start);
    return s;
}

// Scans backward for the last paragraph that carries a sectPr and removes only that sectPr, plus
// the pPr if it is left empty; the paragraph stays. Returns false when only the body-level sectPr
// exists.
bool Document::remove_last_section_break() {
    for (pugi::xml_node c = d->body.last_child(); c; c = c.previous_sibling()) {
        if (std::string_view(c.name()) != "w:p") continue;
        pugi::xml_node ppr = c.child("w:pPr");
        pugi::xml_node sect = ppr.child("w:sectPr");
        if (!sect) continue;
        ppr.remove_child(sect);
        if (!ppr.first_child()) c.remove_child(ppr);
        d->mark(c);
        return true;
    }
    return false;
}

namespace {
// Marks a place where written-out content goes; its value is an index into written.
bool is_written_marker(pugi::xml_node n) {
    return n.type() == pugi::node_pi && std::string_view(n.name()) == DocumentImpl::kWrittenMarker;
}

bool carries_section(pugi::xml_node n) {
    return std::string_view(n.name()) == "w:p" && n.child("w:pPr").child("w:sectPr");
}
}  // namespace

// Items written one after another share one marker and one compressed run. After A is written and
// removed, the open marker's next sibling is B, so B joins the same run. Any other item closes the
// open run and gets a new marker whose value is the next index in written. The new slot stays
// empty until close_open_run fills it.
void DocumentImpl::write_out(pugi::xml_node item) {
    if (!open_marker || open_marker.next_sibling() != item) {
        close_open_run();
        if (!run_stream) run_stream = std::make_unique<ooxml::DeflateStream>();
        open_marker = body.insert_child_before(pugi::node_pi, item);
        open_marker.set_name(kWrittenMarker);
        open_marker.set_value(std::to_string(written.size()).c_str());
        written.emplace_back();
    }
    ooxml::serialize_node_to(item, [this](std::string_view s) { run_stream->write(s); });
    body.remove_child(item);
}

// Finishes the stream into the slot named by the marker's value, then clears open_marker so the
// next write_out starts a new run.
void DocumentImpl::close_open_run() {
    if (!open_marker) return;
    written[static_cast<size_t>(std::stoul(open_marker.value()))] =
        std::make_shared<const ooxml::DeflatedPiece>(run_stream->finish());
    open_marker = {};
}

// When nothing has been written out, the whole tree is printed. Otherwise the text is streamed in
// three parts. First comes everything before the body content, taken from a copy that keeps the
// document's other children but leaves out the body's content. Then each body child follows, with
// markers passed to run and other nodes printed as text. Last comes everything after the content.
void DocumentImpl::write_main_part(const std::function<void(std::string_view)>& text,
                                   const std::function<void(const std::shared_ptr<const ooxml::DeflatedPiece>&)>& run) {
    XmlPart& main = part(main_part);
    if (written.empty()) {
        ooxml::serialize_to(main.doc, text);
        return;
    }
    close_open_run();
    // Everything but the body's content, printed as the whole document would be, around a
    // marker where the content goes; then the content an item at a time.
    const pugi::xml_node root = main.doc.document_element();
    // Building the marker name from this object's address keeps it distinct from markers of other
    // documents. The body is then found by searching for that marker in the printed copy.
    const std::string marker = "tolvex-body-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    pugi::xml_document shell;
    for (pugi::xml_node top = main.doc.first_child(); top; top = top.next_sibling()) {
        if (top != root) {
            shell.append_copy(top);
            continue;
        }
        pugi::xml_node r = shell.append_child(root.name());
        for (pugi::xml_attribute a : root.attributes()) r.append_copy(a);
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (c != body) {
                r.append_copy(c);
                continue;
            }
            pugi::xml_node b = r.append_child(body.name());
            for (pugi::xml_attribute a : body.attributes()) b.append_copy(a);
            b.append_child(pugi::node_pi).set_name(marker.c_str());
        }
    }
    const std::string around = ooxml::serialize(shell);
    const std::string stand_in = "<?" + marker + "?>";
    const size_t at = around.find(stand_in);
    text(std::string_view(around).substr(0, at));
    for (pugi::xml_node c = body.first_child(); c; c = c.next_sibling()) {
        if (is_written_marker(c))
            run(written.at(static_cast<size_t>(std::stoul(c.value()))));
        else
            ooxml::serialize_node_to(c, text);
    }
    text(std::string_view(around).substr(at + stand_in.size()));
}

// Returns the part as compressed pieces in order. Text goes into run_stream, and the stream is cut
// into a piece before each compressed run so the run can be placed between text pieces. end_piece
// adds no piece while the stream holds nothing.
std::vector<std::shared_ptr<const ooxml::DeflatedPiece>> DocumentImpl::deflate_part(XmlPart& p) {
    if (!run_stream) run_stream = std::make_unique<ooxml::DeflateStream>();
    // Finishes any open run first, because run_stream is reused for this part's text.
    close_open_run();
    std::vector<std::shared_ptr<const ooxml::DeflatedPiece>> pieces;
    auto text = [this](std::string_view s) { run_stream->write(s); };
    auto end_piece = [&] {
        if (run_stream->size() > 0) pieces.push_back(std::make_shared<const ooxml::DeflatedPiece>(run_stream->finish()));
    };
    if (p.name == main_part) {
        write_main_part(text, [&](const std::shared_ptr<const ooxml::DeflatedPiece>& run) {
            end_piece();
            pieces.push_back(run);
        });
    } else {
        ooxml::serialize_to(p.doc, text);
    }
    end_piece();
    return pieces;
}

// Stops at the last paragraph that has text; that paragraph and everything after it stay in the
// tree so they can still be edited. Markers and paragraphs that carry a sectPr are also kept, so
// sections and remove_last_section_break still find them. With no such paragraph, nothing is
// written.
void Document::flush_finished_body() {
    DocumentImpl& impl = *d;
    // the last paragraph with text: it and everything after it stay in the tree
    pugi::xml_node stop;
    for (pugi::xml_node c = impl.body.last_child(); c && !stop; c = c.previous_sibling())
        if (std::string_view(c.name()) == "w:p" && !Paragraph({c, &impl}).is_blank()) stop = c;
    if (!stop) return;
    // Runs before any removal, so the ids of drawings that are about to leave the tree are still
    // counted.
    impl.count_drawing_ids();  // the written drawings' ids stay taken
    for (pugi::xml_node c = impl.body.first_child(); c && c != stop;) {
        const pugi::xml_node next = c.next_sibling();
        if (!is_written_marker(c) && !carries_section(c)) impl.write_out(c);
        c = next;
    }
}

void Document::save(const QString& path) {
    try {
        // Only dirty parts are replaced, each with its compressed pieces. Dirty flags stay set, so
        // a later save writes those parts again.
        for (auto& [name, part] : d->xml)
            if (part->dirty) d->package->set_deflated(name, d->deflate_part(*part));
        d->package->save_as(path);
    } catch (const ooxml::Error& e) {
        rethrow(e);
    }
    // The stored path changes only once the save has succeeded.
    d->path = QFileInfo(path).absoluteFilePath();
}

QByteArray Document::part_bytes(const QString& part_name) const {
    const std::string name = utf8(part_name);
    auto it = d->xml.find(name);
    // A part that was never parsed is returned as its raw package bytes.
    if (it == d->xml.end()) {
        const std::string bytes = d->read_part(name);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QByteArray out;
    auto text = [&](std::string_view s) { out.append(s.data(), static_cast<qsizetype>(s.size())); };
    // For the main part, each compressed run is inflated on its own and added as text.
    // write_main_part also closes any open run, so the next write_out starts a new marker.
    if (name == d->main_part) {
        d->write_main_part(text, [&](const std::shared_ptr<const ooxml::DeflatedPiece>& run) {
            const ooxml::DeflatedPiece* one = run.get();
            text(ooxml::inflate_pieces(&one, 1));
        });
    } else {
        ooxml::serialize_to(it->second->doc, text);
    }
    return out;
}

QStringList Document::part_names() const {
    QStringList out;
    for (auto& n : d->part_names()) out << QString::fromStdString(n);
    return out;
}

}  // namespace docx
