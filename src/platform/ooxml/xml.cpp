/*
 * Helpers for parsing and writing OOXML parts: element and attribute lookup by name without
 * namespace prefix, parsing that converts the text to UTF-8 and then checks depth and the declared
 * encoding, serialisation that keeps carriage returns as references, and path arithmetic for
 * relationship parts and targets. main_part combines them: it parses "_rels/.rels" through
 * parse_part and resolves the officeDocument target with resolve_target.
 */
#include "platform/ooxml/xml.h"

#include <cstring>
#include <vector>

#include "platform/ooxml/xml_encoding.h"

namespace ooxml {

// Splits at the first colon only, so "a:b:c" gives "b:c".
std::string_view local_name(const char* name) {
    std::string_view v(name);
    auto pos = v.find(':');
    return pos == std::string_view::npos ? v : v.substr(pos + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && local_name(n.name()) == local) return n;
    return {};
}

std::string prefix_of(pugi::xml_node node) {
    std::string_view v(node.name());
    auto pos = v.find(':');
    // The colon is kept ("w:"), so the result can be put straight in front of a new local name.
    return pos == std::string_view::npos ? std::string() : std::string(v.substr(0, pos + 1));
}

pugi::xml_attribute attr_local(pugi::xml_node node, std::string_view local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (local_name(a.name()) == local && std::string_view(a.name()).find(':') != std::string_view::npos) return a;
    return {};
}

void append_element_text(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
}

std::string element_text(pugi::xml_node node) {
    std::string out;
    append_element_text(node, out);
    return out;
}

namespace {

// parse_declaration keeps the declaration as a node, so check_parsed can correct its encoding and
// serialize_to can keep it. parse_ws_pcdata_single keeps whitespace-only text that is an element's
// only child, such as the space in <t> </t>.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

QString qname(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// True when a node lies more than `limit` levels below the document. A walk without
// recursion, by the tree's own links.
bool nests_deeper_than(const pugi::xml_document& doc, int limit) {
    pugi::xml_node n = doc.first_child();
    // Top-level nodes are at depth 1. Each step into a first child adds one, and each climb to a
    // parent with no next sibling subtracts one. Reaching 0 means the climb has passed the last
    // top-level node.
    int depth = 1;
    while (n) {
        if (pugi::xml_node c = n.first_child()) {
            // With limit 256, the first node found at depth 257 returns true at once, before the
            // rest of the tree is walked.
            if (++depth > limit) return true;
            n = c;
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (--depth == 0) return false;
        }
        n = n.next_sibling();
    }
    return false;
}

void check_parsed(pugi::xml_document& doc, const pugi::xml_parse_result& r, std::string_view part_name) {
    // A document that parses but has no root element (only a declaration or comments, say) is
    // refused as well, with its own reason instead of pugixml's.
    if (!r || !doc.document_element())
        throw Error(ErrorKind::BadPart,
                    QStringLiteral("%1의 XML이 올바르지 않습니다: %2 (위치 %3)")
                        .arg(qname(part_name), QString::fromUtf8(r ? "루트 요소가 없음" : r.description()))
                        .arg(static_cast<qlonglong>(r.offset)),
                    std::string(part_name));
    if (nests_deeper_than(doc, kMaxXmlDepth))
        throw Error(ErrorKind::BadPart,
                    QStringLiteral("XML이 %1단계보다 깊게 중첩되어 있습니다: %2").arg(kMaxXmlDepth).arg(qname(part_name)),
                    std::string(part_name));
    // the document is held as UTF-8 and written so: its declaration says that
    pugi::xml_node declaration = doc.first_child();
    if (declaration.type() != pugi::node_declaration) return;
    pugi::xml_attribute encoding = declaration.attribute("encoding");
    // The text parsed may have been converted by xml_as_utf8, so a declaration naming another
    // encoding is rewritten to UTF-8 whenever names_utf8 does not accept it.
    if (encoding && !names_utf8(encoding.value())) encoding.set_value("UTF-8");
}

}  // namespace

void parse_xml(pugi::xml_document& doc, std::string_view data, std::string_view part_name) {
    const std::optional<std::string> utf8 = xml_as_utf8(data, part_name);
    // When xml_as_utf8 returns text, that text is parsed instead; load_buffer copies it, so the
    // local string may go out of scope.
    if (utf8) data = *utf8;
    check_parsed(doc, doc.load_buffer(data.data(), data.size(), kParseFlags, pugi::encoding_utf8), part_name);
}

void parse_xml_in_place(pugi::xml_document& doc, char* data, size_t size, std::string_view part_name) {
    // In-place parsing is possible only when no conversion was needed. The converted string ends
    // with this block, so that path has to use the copying load.
    if (const std::optional<std::string> utf8 = xml_as_utf8({data, size}, part_name)) {
        // the decoded text is not the caller's: the document keeps its own copy
        check_parsed(doc, doc.load_buffer(utf8->data(), utf8->size(), kParseFlags, pugi::encoding_utf8), part_name);
        return;
    }
    check_parsed(doc, doc.load_buffer_inplace(data, size, kParseFlags, pugi::encoding_utf8), part_name);
}

void parse_part(pugi::xml_document& doc, const Package& package, std::string_view part_name) {
    // load_buffer inside parse_xml copies the bytes, so the document does not depend on b, which
    // is freed on return.
    Bytes b = package.read_bytes(part_name);
    parse_xml(doc, b.view(), part_name);
}

namespace {
// A raw carriage return only comes from text (attributes are escaped by pugixml); a reader
// would turn it into a line feed, so it is kept as a character reference.
struct CrEscapingWriter : pugi::xml_writer {
    // Held by reference: the caller's function must outlive the writer, which holds here since
    // each writer lives only inside one serialize call.
    const std::function<void(std::string_view)>& out;
    explicit CrEscapingWriter(const std::function<void(std::string_view)>& o) : out(o) {}
    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        const char* end = p + size;
        // Each carriage return splits the text: "a\rb" is handed on as "a", "&#13;", "b".
        while (p < end) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
            if (!cr) {
                out(std::string_view(p, static_cast<size_t>(end - p)));
                break;
            }
            if (cr > p) out(std::string_view(p, static_cast<size_t>(cr - p)));
            out("&#13;");
            p = cr + 1;
        }
    }
};

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
}  // namespace

void serialize_to(const pugi::xml_document& doc, const std::function<void(std::string_view)>& out) {
    CrEscapingWriter w(out);
    // pugixml's own declaration is turned off, so there is exactly one declaration: the document's
    // node when it has one, otherwise this one written first.
    if (doc.first_child().type() != pugi::node_declaration) out(kDeclaration);
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

void serialize_node_to(pugi::xml_node node, const std::function<void(std::string_view)>& out) {
    CrEscapingWriter w(out);
    // Writes only the node's XML, never a declaration.
    node.print(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
}

std::string serialize(const pugi::xml_document& doc, size_t expected_size) {
    std::string text;
    // With expected_size 0 nothing is reserved, and the string grows as usual.
    text.reserve(expected_size);
    serialize_to(doc, [&](std::string_view s) { text.append(s); });
    return text;
}

std::string dir_of(std::string_view part) {
    auto pos = part.rfind('/');
    // The trailing slash is kept, so dir + name forms a part path; a part at the root has "" as
    // its folder.
    return pos == std::string_view::npos ? std::string() : std::string(part.substr(0, pos + 1));
}

std::string rels_part_of(std::string_view part) {
    // "a.xml" at the root has folder "", giving "_rels/a.xml.rels".
    const std::string dir = dir_of(part);
    return dir + "_rels/" + std::string(part.substr(dir.size())) + ".rels";
}

std::string resolve_target(std::string_view base_dir, std::string_view target) {
    // A leading slash makes the target absolute within the package and ignores base_dir. With base
    // "xl/worksheets/", "../media/a.png" becomes "xl/media/a.png".
    std::string path = target.starts_with('/') ? std::string(target.substr(1)) : std::string(base_dir) + std::string(target);
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= means the last segment is handled even without a trailing slash. Empty and "."
    // segments are dropped, and a ".." with nothing left to remove is ignored.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string seg = path.substr(start, slash - start);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = slash + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
    return out;
}

std::string relative_target(std::string_view from_part, std::string_view to_part) {
    const std::string dir = dir_of(from_part);
    if (!dir.empty() && to_part.starts_with(dir)) return std::string(to_part.substr(dir.size()));
    // From "xl/workbook.xml", "xl/styles.xml" gives "styles.xml" and "docProps/app.xml" gives
    // "/docProps/app.xml". A source at the root returns the target unchanged.
    return (dir.empty() ? "" : "/") + std::string(to_part);
}

std::string main_part(const Package& package) {
    if (!package.has("_rels/.rels"))
        throw Error(ErrorKind::MissingMainPart, QStringLiteral("패키지 관계 파트(_rels/.rels)가 없습니다"));
    pugi::xml_document rels;
    parse_part(rels, package, "_rels/.rels");
    // The first Relationship whose Type ends in "/officeDocument" wins. Its Target is resolved
    // against the root, so "/xl/workbook.xml" and "xl/workbook.xml" name the same part.
    for (pugi::xml_node r : rels.document_element().children()) {
        if (local_name(r.name()) != "Relationship") continue;
        std::string_view type = r.attribute("Type").value();
        if (type.ends_with("/officeDocument")) {
            std::string part = resolve_target("", r.attribute("Target").value());
            if (!package.has(part))
                throw Error(ErrorKind::MissingMainPart, QStringLiteral("주 파트가 없습니다: ") + QString::fromStdString(part));
            return part;
        }
    }
    throw Error(ErrorKind::MissingMainPart, QStringLiteral("_rels/.rels에 주 파트가 적혀 있지 않습니다"));
}

}  // namespace ooxml
