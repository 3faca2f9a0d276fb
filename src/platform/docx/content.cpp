// Paragraphs, runs, tables, cells, sections, footers, styles and settings.
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "platform/docx/docx_internal.h"
#include "platform/docx/schema_order.h"
#include "platform/ooxml/xml.h"

namespace docx {

namespace {

// Removes every child of that name, not just the first: child() always finds the first remaining
// match, and the loop ends when it returns a null node.
void remove_children(pugi::xml_node parent, const char* name) {
    while (pugi::xml_node c = parent.child(name)) parent.remove_child(c);
}

// Writes an on/off property in three states. nullopt removes the element, so the value comes from
// the style again. true leaves the element bare, which reads as on. false writes w:val="0".
void set_on_off(pugi::xml_node props, const char* name, std::optional<bool> on) {
    if (!on) {
        remove_children(props, name);
        return;
    }
    pugi::xml_node n = schema::ensure(props, name);
    // Dropping every attribute first means an old w:val="0" cannot survive a switch to on.
    n.remove_attributes();
    if (!*on) set_val(n, "0");
}

// nullopt means the property is not set on this element. A present element is judged by
// on_off_value, so a bare <w:b/> reads as true.
std::optional<bool> read_on_off(pugi::xml_node props, const char* name) {
    pugi::xml_node n = props.child(name);
    if (!n) return std::nullopt;
    return on_off_value(n);
}

// A missing attribute gives nullopt, so it is told apart from a written 0. A value that does not
// parse still comes back as 0 from as_int.
std::optional<int> int_attr(pugi::xml_node n, const char* name) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return std::nullopt;
    return a.as_int();
}

// One point is 20 twips, so 12 pt becomes 240. The negated test also rejects NaN, and the top of
// 1584 pt gives 31680 twips.
long long points_to_twips(double pt) {
    if (!(pt >= 0) || pt > 1584) throw Error(ErrorKind::InvalidArgument, QStringLiteral("간격 값이 범위를 벗어났습니다: %1 pt").arg(pt));
    return std::llround(pt * 20);
}

// Characters XML 1.0 cannot hold are left out of run text.
bool xml_allowed(char32_t c) {
    // Below 0x20, only tab, line feed and carriage return may appear. Surrogate code units alone
    // and the two noncharacters U+FFFE and U+FFFF are also refused.
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// A w:t of one line's text (UTF-8), its blanks at either end kept.
void append_text_node(pugi::xml_node run, const std::string& chunk, bool blank_at_an_end) {
    // An empty chunk writes nothing, so two breaks in a row leave no empty w:t between them.
    if (chunk.empty()) return;
    pugi::xml_node t = run.append_child("w:t");
    // xml:space="preserve" is added only when the chunk starts or ends with a blank. Without it,
    // readers may drop those blanks.
    if (blank_at_an_end) t.append_attribute("xml:space") = "preserve";
    t.text().set(chunk.data(), chunk.size());
}

// Plain UTF-8 encoding of one code point. For example, U+AC00 falls in the three-byte branch:
// 0xE0|0xA = EA, 0x80|0x30 = B0, 0x80|0 = 80. Callers pass only code points that xml_allowed
// accepted, so no surrogate reaches here.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Justify is written as "both", the WordprocessingML name for justified text. The trailing return
// covers an enum value outside the four cases.
const char* align_value(Alignment a) {
    switch (a) {
        case Alignment::Left: return "left";
        case Alignment::Center: return "center";
        case Alignment::Right: return "right";
        case Alignment::Justify: return "both";
    }
    return "left";
}

// Runs of a paragraph, also inside hyperlinks, simple fields, insertions and smart tags
// (nested no deeper than any real document does, so a hostile file cannot exhaust the stack).
void collect_runs(pugi::xml_node parent, DocumentImpl* doc, std::vector<Run>& out, int depth = 0) {
    // Content nested more than 16 levels down is skipped without an error, and its runs are not
    // listed.
    if (depth > 16) return;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        std::string_view n = c.name();
        // Only the listed wrappers are entered. Runs inside other elements, such as deletions, are
        // not collected. For a content control, only w:sdtContent is walked, never its properties.
        if (n == "w:r")
            out.emplace_back(detail::Handle{c, doc});
        else if (n == "w:hyperlink" || n == "w:fldSimple" || n == "w:ins" || n == "w:smartTag" || n == "w:customXml" ||
                 n == "w:moveTo")
            collect_runs(c, doc, out, depth + 1);
        else if (n == "w:sdt")
            collect_runs(c.child("w:sdtContent"), doc, out, depth + 1);
    }
}

// Root of the styles part. Every style lookup below scans its w:style children.
pugi::xml_node styles_root(DocumentImpl* doc) { return doc->styles().doc.document_element(); }

// Linear scan that returns the first style with this exact id, or a null node when none matches.
pugi::xml_node style_by_id(DocumentImpl* doc, std::string_view id) {
    for (pugi::xml_node s : styles_root(doc).children("w:style"))
        if (id == s.attribute("w:styleId").value()) return s;
    return {};
}

// Names are compared case-insensitively against the stored form of the UI name. A style of the
// asked type wins; otherwise the first same-name style of another type is returned. For example,
// with a character style "Quote" ahead of a paragraph style "Quote", asking for "paragraph" gives
// the paragraph style.
pugi::xml_node style_by_name(DocumentImpl* doc, const QString& ui_name, const char* type = nullptr) {
    const QString stored = stored_style_name(ui_name);
    pugi::xml_node fallback;
    for (pugi::xml_node s : styles_root(doc).children("w:style")) {
        if (qstr(s.child("w:name").attribute("w:val").value()).compare(stored, Qt::CaseInsensitive) != 0) continue;
        if (!type || std::string_view(s.attribute("w:type").value()) == type) return s;
        if (!fallback) fallback = s;
    }
    return fallback;
}

// Throws NoSuchStyle when no style has this name. The callers use this to fail before touching
// their element.
std::string style_id_for(DocumentImpl* doc, const QString& name, const char* type) {
    pugi::xml_node s = style_by_name(doc, name, type);
    if (!s) throw Error(ErrorKind::NoSuchStyle, QStringLiteral("문서에 이 이름의 스타일이 없습니다: ") + name);
    return s.attribute("w:styleId").value();
}

}  // namespace

// ---- RunFormat -----------------------------------------------------------------------

// The properties child (w:rPr, w:pPr) of a handle's element, added in order when asked.
static pugi::xml_node props_of(const detail::Handle& h, const char* name, bool create) {
    // With create set, the missing properties element is placed by schema::insert_ordered rather
    // than appended. The owner is then marked as changed.
    pugi::xml_node p = h.node.child(name);
    if (!p && create) {
        p = schema::insert_ordered(h.node, name);
        h.doc->mark(h.node);
    }
    return p;
}

// Run properties live in w:rPr. Reads pass false, so asking never adds an empty w:rPr.
pugi::xml_node RunFormat::props(bool create) const { return props_of(h_, "w:rPr", create); }

// Sets the ascii, hAnsi and eastAsia slots to one family. w:cs is left as it was.
void RunFormat::set_font(const QString& family) {
    pugi::xml_node f = schema::ensure(props(true), "w:rFonts");
    const std::string v = utf8(family);
    for (const char* a : {"w:ascii", "w:hAnsi", "w:eastAsia"}) set_attr(f, a, v.c_str());
    // theme fonts would win over the names
    for (const char* a : {"w:asciiTheme", "w:hAnsiTheme", "w:eastAsiaTheme"}) f.remove_attribute(a);
    h_.doc->mark(f);
}

// Only the two Latin slots change; the east Asian font and its theme attribute stay.
void RunFormat::set_latin_font(const QString& family) {
    pugi::xml_node f = schema::ensure(props(true), "w:rFonts");
    const std::string v = utf8(family);
    for (const char* a : {"w:ascii", "w:hAnsi"}) set_attr(f, a, v.c_str());
    for (const char* a : {"w:asciiTheme", "w:hAnsiTheme"}) f.remove_attribute(a);
    h_.doc->mark(f);
}

// Without w:rPr or w:rFonts, the null-node chain gives an empty string rather than an error.
QString RunFormat::font_ascii() const { return qstr(props(false).child("w:rFonts").attribute("w:ascii").value()); }
QString RunFormat::font_east_asia() const {
    return qstr(props(false).child("w:rFonts").attribute("w:eastAsia").value());
}

// w:sz counts half-points, so 10.5 pt becomes 21, and 10.25 pt gives 20.5, which llround makes 21.
// The check rejects zero, negatives and NaN, and caps at 1638 pt (3276).
void RunFormat::set_size(double points) {
    if (!(points > 0) || points > 1638)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("글자 크기가 범위를 벗어났습니다: %1 pt").arg(points));
    pugi::xml_node sz = schema::ensure(props(true), "w:sz");
    set_val(sz, std::to_string(std::llround(points * 2)).c_str());
    h_.doc->mark(sz);
}

std::optional<double> RunFormat::size() const {
    auto v = int_attr(props(false).child("w:sz"), "w:val");
    if (!v) return std::nullopt;
    // Halves the stored value: 21 reads back as 10.5 pt.
    return *v / 2.0;
}

void RunFormat::set_color(const QString& rrggbb) {
    pugi::xml_node c = schema::ensure(props(true), "w:color");
    // Clears every attribute, theme colour ones included, so only the new w:val decides the
    // colour.
    c.remove_attributes();
    set_val(c, utf8(normalize_color(rrggbb)).c_str());
    h_.doc->mark(c);
}

QString RunFormat::color() const { return qstr(props(false).child("w:color").attribute("w:val").value()); }

void RunFormat::set_bold(std::optional<bool> on) {
    // set_on_off does the three-state work; the run itself is marked because the element may have
    // been removed.
    set_on_off(props(true), "w:b", on);
    h_.doc->mark(h_.node);
}
std::optional<bool> RunFormat::bold() const { return read_on_off(props(false), "w:b"); }
void RunFormat::set_italic(std::optional<bool> on) {
    set_on_off(props(true), "w:i", on);
    h_.doc->mark(h_.node);
}
std::optional<bool> RunFormat::italic() const { return read_on_off(props(false), "w:i"); }

// An empty style removes the underline altogether. Otherwise the attributes are cleared first, so
// an empty colour also drops a colour written before.
void RunFormat::set_underline(const QString& style, const QString& color) {
    pugi::xml_node p = props(true);
    h_.doc->mark(p);
    if (style.isEmpty()) {
        remove_children(p, "w:u");
        return;
    }
    pugi::xml_node u = schema::ensure(p, "w:u");
    u.remove_attributes();
    set_val(u, utf8(style).c_str());
    if (!color.isEmpty()) set_attr(u, "w:color", utf8(normalize_color(color)).c_str());
}

QString RunFormat::underline() const { return qstr(props(false).child("w:u").attribute("w:val").value()); }
QString RunFormat::underline_color() const {
    return qstr(props(false).child("w:u").attribute("w:color").value());
}

// A clear pattern with an automatic pattern colour, so only w:fill is seen as the background.
void RunFormat::set_shading(const QString& fill) {
    pugi::xml_node s = schema::ensure(props(true), "w:shd");
    s.remove_attributes();
    set_val(s, "clear");
    set_attr(s, "w:color", "auto");
    set_attr(s, "w:fill", utf8(normalize_color(fill)).c_str());
    h_.doc->mark(s);
}

QString RunFormat::shading() const { return qstr(props(false).child("w:shd").attribute("w:fill").value()); }

// ---- ParagraphFormat -------------------------------------------------------------------

pugi::xml_node ParagraphFormat::props(bool create) const { return props_of(h_, "w:pPr", create); }

void ParagraphFormat::set_alignment(Alignment a) {
    pugi::xml_node jc = schema::ensure(props(true), "w:jc");
    set_val(jc, align_value(a));
    h_.doc->mark(jc);
}

// "end" reads as Right and "distribute" as Justify. Any other value, "start" and unknown ones
// included, reads as Left.
std::optional<Alignment> ParagraphFormat::alignment() const {
    pugi::xml_node jc = props(false).child("w:jc");
    if (!jc) return std::nullopt;
    std::string_view v = jc.attribute("w:val").value();
    if (v == "center") return Alignment::Center;
    if (v == "right" || v == "end") return Alignment::Right;
    if (v == "both" || v == "distribute") return Alignment::Justify;
    return Alignment::Left;
}

// w:beforeLines and w:beforeAutospacing are removed so the twips value written here is the only
// spacing left. points_to_twips throws before anything is created when the value is out of range.
void ParagraphFormat::set_space_before(double points) {
    pugi::xml_node s = schema::ensure(props(true), "w:spacing");
    set_attr(s, "w:before", points_to_twips(points));
    s.remove_attribute("w:beforeLines");
    s.remove_attribute("w:beforeAutospacing");
    h_.doc->mark(s);
}

void ParagraphFormat::set_space_after(double points) {
    pugi::xml_node s = schema::ensure(props(true), "w:spacing");
    set_attr(s, "w:after", points_to_twips(points));
    s.remove_attribute("w:afterLines");
    s.remove_attribute("w:afterAutospacing");
    h_.doc->mark(s);
}

// Twips back to points: w:before="240" reads as 12 pt.
std::optional<double> ParagraphFormat::space_before() const {
    auto v = int_attr(props(false).child("w:spacing"), "w:before");
    return v ? std::optional<double>(*v / 20.0) : std::nullopt;
}

std::optional<double> ParagraphFormat::space_after() const {
    auto v = int_attr(props(false).child("w:spacing"), "w:after");
    return v ? std::optional<double>(*v / 20.0) : std::nullopt;
}

// In the auto rule, 240 stands for one line, so a factor of 1.15 is written as 276. The factor
// must lie in (0, 100]; NaN is rejected too.
void ParagraphFormat::set_line_spacing(double factor) {
    if (!(factor > 0) || factor > 100)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("줄 간격이 범위를 벗어났습니다: %1").arg(factor));
    pugi::xml_node s = schema::ensure(props(true), "w:spacing");
    set_attr(s, "w:line", std::llround(240 * factor));
    set_attr(s, "w:lineRule", "auto");
    h_.doc->mark(s);
}

// A missing w:lineRule counts as auto. An exact or atLeast rule gives nullopt, because w:line then
// holds twips rather than a factor.
std::optional<double> ParagraphFormat::line_spacing() const {
    pugi::xml_node s = props(false).child("w:spacing");
    auto v = int_attr(s, "w:line");
    if (!v) return std::nullopt;
    std::string_view rule = s.attribute("w:lineRule").value();
    if (!rule.empty() && rule != "auto") return std::nullopt;
    return *v / 240.0;
}

void ParagraphFormat::set_indent_left(int twips) {
    pugi::xml_node i = schema::ensure(props(true), "w:ind");
    // w:start is removed so w:left alone holds the indent. indent_left reads w:left first and
    // falls back to w:start only when w:left is missing.
    i.remove_attribute("w:start");
    set_attr(i, "w:left", static_cast<long long>(twips));
    h_.doc->mark(i);
}

void ParagraphFormat::set_keep_with_next() {
    pugi::xml_node k = schema::ensure(props(true), "w:keepNext");
    // A bare element means on; an old w:val="0" would otherwise keep it off.
    k.remove_attribute("w:val");
    h_.doc->mark(k);
}

// A missing w:val means on. Only "0", "false" and "off" read as off; any other value reads as on.
bool ParagraphFormat::keeps_with_next() const {
    pugi::xml_node k = props(false).child("w:keepNext");
    if (!k) return false;
    const std::string_view v = k.attribute("w:val").value();
    return v.empty() || (v != "0" && v != "false" && v != "off");
}

void ParagraphFormat::set_indent_right(int twips) {
    pugi::xml_node i = schema::ensure(props(true), "w:ind");
    i.remove_attribute("w:end");
    set_attr(i, "w:right", static_cast<long long>(twips));
    h_.doc->mark(i);
}

std::optional<int> ParagraphFormat::indent_left() const {
    pugi::xml_node i = props(false).child("w:ind");
    auto v = int_attr(i, "w:left");
    return v ? v : int_attr(i, "w:start");
}

std::optional<int> ParagraphFormat::indent_right() const {
    pugi::xml_node i = props(false).child("w:ind");
    auto v = int_attr(i, "w:right");
    return v ? v : int_attr(i, "w:end");
}

// Keeps the tabs in rising position. A tab already at this position is reused and set to left,
// even a clear one. Otherwise the new tab goes before the first larger position. For example, with
// stops at 720 and 2160, adding 1440 lands between them.
void ParagraphFormat::add_left_tab_stop(int twips) {
    pugi::xml_node tabs = schema::ensure(props(true), "w:tabs");
    pugi::xml_node before;
    for (pugi::xml_node t : tabs.children("w:tab")) {
        int pos = t.attribute("w:pos").as_int();
        if (pos == twips) {
            set_val(t, "left");
            h_.doc->mark(t);
            return;
        }
        if (pos > twips && !before) before = t;
    }
    pugi::xml_node t = before ? tabs.insert_child_before("w:tab", before) : tabs.append_child("w:tab");
    set_val(t, "left");
    set_attr(t, "w:pos", static_cast<long long>(twips));
    h_.doc->mark(t);
}

// Clear tabs are left out, since they cancel an inherited stop rather than set one. Positions come
// back in document order.
std::vector<int> ParagraphFormat::tab_stops() const {
    std::vector<int> out;
    for (pugi::xml_node t : props(false).child("w:tabs").children("w:tab"))
        if (std::string_view(t.attribute("w:val").value()) != "clear") out.push_back(t.attribute("w:pos").as_int());
    return out;
}

void ParagraphFormat::set_border(BorderSide side, const Border& border) {
    // Inside lines belong only to tables, so asking for them on a paragraph throws before w:pBdr
    // is created.
    if (side == BorderSide::InsideH || side == BorderSide::InsideV)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("문단 테두리에는 안쪽 선이 없습니다"));
    pugi::xml_node b = schema::ensure(props(true), "w:pBdr");
    write_border(b, side_name(side), border);
    h_.doc->mark(b);
}

// ---- Run -----------------------------------------------------------------------------

QString Run::text() const {
    QString out;
    // Text, tab and break elements become characters in document order. Page and column breaks
    // also become '\n'. Elements not listed, such as drawings, add nothing.
    for (pugi::xml_node c = h_.node.first_child(); c; c = c.next_sibling()) {
        std::string_view n = c.name();
        if (n == "w:t")
            out += qstr(c.text().get());
        else if (n == "w:tab")
            out += u'\t';
        else if (n == "w:br" || n == "w:cr")
            out += u'\n';
        else if (n == "w:noBreakHyphen")
            out += u'-';
    }
    return out;
}

void Run::add_text(const QString& text) {
    // One pass over the UTF-16 text, each line's UTF-8 gathered in one buffer.
    std::string chunk;
    // The UTF-16 length is enough for ASCII; the 16 extra bytes cover a few multi-byte characters
    // before the buffer has to grow.
    chunk.reserve(static_cast<size_t>(text.size()) + 16);
    // These two flags decide xml:space for the chunk when it is flushed.
    bool first_blank = false, last_blank = false;  // the chunk's first and last character
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (QChar::isSurrogate(c)) {
            // a lone half of a pair stands for the replacement character
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                c = QChar::surrogateToUcs4(p[i], p[i + 1]);
                ++i;
            } else {
                c = QChar::ReplacementCharacter;
            }
        }
        // In a CR LF pair, the CR is skipped, so "a\r\nb" yields one w:br, not two.
        if (c == U'\r' && i + 1 < n && p[i + 1] == u'\n') continue;
        // The chunk so far is flushed before the break or tab is appended, which keeps the output
        // in text order. For example, " hi\tthere" gives w:t " hi" with preserve, then w:tab, then
        // w:t "there".
        if (c == U'\n' || c == U'\r' || c == U'\t') {
            append_text_node(h_.node, chunk, first_blank || last_blank);
            chunk.clear();
            h_.node.append_child(c == U'\t' ? "w:tab" : "w:br");
            continue;
        }
        // Characters XML cannot hold are dropped, not replaced; they neither split the chunk nor
        // change the blank flags.
        if (!xml_allowed(c)) continue;
        const bool blank = QChar::isSpace(c);
        if (chunk.empty()) first_blank = blank;
        last_blank = blank;
        append_utf8(chunk, c);
    }
    // Flushes the text after the last break. A trailing "\n" leaves the run ending in w:br with no
    // empty w:t after it.
    append_text_node(h_.node, chunk, first_blank || last_blank);
    h_.doc->mark(h_.node);
}

// A line break gets no w:type. Page and column breaks get the attribute that Run::has_page_break
// and readers look for.
void Run::add_break(BreakType type) {
    pugi::xml_node br = h_.node.append_child("w:br");
    if (type == BreakType::Page) br.append_attribute("w:type") = "page";
    if (type == BreakType::Column) br.append_attribute("w:type") = "column";
    h_.doc->mark(br);
}

void Run::add_tab() {
    h_.node.append_child("w:tab");
    h_.doc->mark(h_.node);
}

bool Run::has_page_break() const {
    for (pugi::xml_node br : h_.node.children("w:br"))
        if (std::string_view(br.attribute("w:type").value()) == "page") return true;
    return false;
}

// ---- Paragraph -------------------------------------------------------------------------

QString Paragraph::style_name() const {
    // Looks the paragraph's w:pStyle id up first. When it is missing or points at no style, the
    // default paragraph style (w:default "1" or "true") is used. With neither, the answer is
    // "Normal".
    DocumentImpl* doc = h_.doc;
    const char* id = props(false).child("w:pStyle").attribute("w:val").value();
    pugi::xml_node s;
    if (*id) s = style_by_id(doc, id);
    if (!s) {
        for (pugi::xml_node c : styles_root(doc).children("w:style"))
            if (std::string_view(c.attribute("w:type").value()) == "paragraph" &&
                (std::string_view(c.attribute("w:default").value()) == "1" ||
                 std::string_view(c.attribute("w:default").value()) == "true")) {
                s = c;
                break;
            }
    }
    if (!s) return QStringLiteral("Normal");
    return ui_style_name(qstr(s.child("w:name").attribute("w:val").value()));
}

void Paragraph::set_style(const QString& name) {
    // The style id is looked up before w:pPr is touched, so an unknown name throws with the
    // paragraph unchanged.
    const std::string id = style_id_for(h_.doc, name, "paragraph");
    pugi::xml_node ps = schema::ensure(props(true), "w:pStyle");
    set_val(ps, id.c_str());
    h_.doc->mark(ps);
}

std::vector<Run> Paragraph::runs() const {
    std::vector<Run> out;
    // Includes runs inside hyperlinks, fields and the other wrappers collect_runs enters, in
    // document order.
    collect_runs(h_.node, h_.doc, out);
    return out;
}

Run Paragraph::add_run(const QString& text) {
    // The run is appended as the paragraph's last child. Empty text leaves a run with no content.
    Run r({h_.node.append_child("w:r"), h_.doc});
    if (!text.isEmpty()) r.add_text(text);
    h_.doc->mark(h_.node);
    return r;
}

QString Paragraph::text() const {
    QString out;
    // Runs are joined with no separator.
    for (const Run& r : runs()) out += r.text();
    return out;
}

void Paragraph::set_text(const QString& text) {
    // w:pPr is kept, so paragraph formatting and style survive, but the old runs' own formatting
    // is lost.
    remove_content();
    add_run(text);
}

bool Paragraph::has_page_break() const {
    for (const Run& r : runs())
        if (r.has_page_break()) return true;
    return false;
}

// Trims whitespace, so a paragraph of only tabs and line breaks counts as blank. So does one
// holding only drawings, since they add no text.
bool Paragraph::is_blank() const { return text().trimmed().isEmpty(); }

Run Paragraph::add_simple_field(const QString& instruction, const QString& shown) {
    // The instruction goes in w:instr; the returned run inside the field holds the text shown
    // until the field is updated.
    pugi::xml_node f = h_.node.append_child("w:fldSimple");
    f.append_attribute("w:instr") = utf8(instruction).c_str();
    Run r({f.append_child("w:r"), h_.doc});
    if (!shown.isEmpty()) r.add_text(shown);
    h_.doc->mark(f);
    return r;
}

void Paragraph::remove_content() {
    // The next sibling is taken before removal, because a removed node can no longer lead to its
    // siblings.
    for (pugi::xml_node c = h_.node.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (std::string_view(c.name()) != "w:pPr") h_.node.remove_child(c);
        c = next;
    }
    h_.doc->mark(h_.node);
}

void Paragraph::remove() {
    h_.doc->mark(h_.node);
    h_.node.parent().remove_child(h_.node);
    // The handle is cleared, so later calls on this paragraph work on a null node, which pugixml
    // treats as doing nothing.
    h_.node = {};
}

// Wraps the paragraph's parent, which may be the body, a cell or a footer root.
BlockContainer Paragraph::container() const { return BlockContainer({h_.node.parent(), h_.doc}); }

// ---- containers --------------------------------------------------------------------------

pugi::xml_node BlockContainer::insertion_point() const {
    // Non-element nodes are skipped. When the last element is w:sectPr, new blocks go before it so
    // the section properties stay last.
    pugi::xml_node last = h_.node.last_child();
    while (last && last.type() != pugi::node_element) last = last.previous_sibling();
    if (last && std::string_view(last.name()) == "w:sectPr") return last;
    return {};
}

std::vector<BlockItem> BlockContainer::items() const {
    std::vector<BlockItem> out;
    // Only direct w:p and w:tbl children are listed; blocks wrapped in a content control are not.
    for (pugi::xml_node c = h_.node.first_child(); c; c = c.next_sibling()) {
        std::string_view n = c.name();
        if (n == "w:p" || n == "w:tbl") out.emplace_back(detail::Handle{c, h_.doc});
    }
    return out;
}

std::vector<Paragraph> BlockContainer::paragraphs() const {
    std::vector<Paragraph> out;
    for (pugi::xml_node c : h_.node.children("w:p")) out.emplace_back(detail::Handle{c, h_.doc});
    return out;
}

std::vector<Table> BlockContainer::tables() const {
    std::vector<Table> out;
    for (pugi::xml_node c : h_.node.children("w:tbl")) out.emplace_back(detail::Handle{c, h_.doc});
    return out;
}

Paragraph BlockContainer::add_paragraph(const QString& text, const QString& style) {
    pugi::xml_node at = insertion_point();
    pugi::xml_node p = at ? h_.node.insert_child_before("w:p", at) : h_.node.append_child("w:p");
    Paragraph para({p, h_.doc});
    h_.doc->mark(p);
    // When the style is unknown, the paragraph just added is taken out again before rethrowing, so
    // no unstyled paragraph is left behind.
    if (!style.isEmpty()) {
        try {
            para.set_style(style);
        } catch (...) {
            h_.node.remove_child(p);
            throw;
        }
    }
    if (!text.isEmpty()) para.add_run(text);
    return para;
}

Table BlockContainer::add_table(int rows, int columns, int column_width) {
    // Rows 1 to 10000, columns 1 to 63; a column width of 0 is allowed.
    if (rows < 1 || columns < 1 || rows > 10000 || columns > 63 || column_width < 0)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("표를 %1 × %2칸, 칸 너비 %3(으)로 만들 수 없습니다")
                                                    .arg(rows).arg(columns).arg(column_width));
    pugi::xml_node at = insertion_point();
    pugi::xml_node tbl = at ? h_.node.insert_child_before("w:tbl", at) : h_.node.append_child("w:tbl");
    pugi::xml_node pr = tbl.append_child("w:tblPr");
    pugi::xml_node w = pr.append_child("w:tblW");
    // The table width is the sum of the columns: 3 columns of 2000 twips give 6000.
    set_attr(w, "w:w", static_cast<long long>(column_width) * columns);
    set_attr(w, "w:type", "dxa");
    set_attr(pr.append_child("w:tblLayout"), "w:type", "fixed");
    pugi::xml_node look = pr.append_child("w:tblLook");
    set_val(look, "04A0");
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (int c = 0; c < columns; ++c) set_attr(grid.append_child("w:gridCol"), "w:w", static_cast<long long>(column_width));
    pugi::xml_node first = tbl.append_child("w:tr");
    for (int c = 0; c < columns; ++c) {
        pugi::xml_node tc = first.append_child("w:tc");
        pugi::xml_node tcw = tc.append_child("w:tcPr").append_child("w:tcW");
        set_attr(tcw, "w:w", static_cast<long long>(column_width));
        set_attr(tcw, "w:type", "dxa");
        // Each cell gets one empty paragraph, which a table cell needs to hold.
        tc.append_child("w:p");
    }
    // The first row is finished before copying, so every deep copy already has its cells, widths
    // and paragraphs.
    for (int r = 1; r < rows; ++r) tbl.append_copy(first);
    h_.doc->mark(tbl);
    return Table({tbl, h_.doc});
}

bool BlockItem::is_paragraph() const { return std::string_view(h_.node.name()) == "w:p"; }
bool BlockItem::is_table() const { return std::string_view(h_.node.name()) == "w:tbl"; }
// The block is marked before removal, then detached and its handle cleared, as in
// Paragraph::remove.
void BlockItem::remove() {
    h_.doc->mark(h_.node);
    h_.node.parent().remove_child(h_.node);
    h_.node = {};
}

// ---- Cell and Table ------------------------------------------------------------------------

QString Cell::text() const {
    // Each paragraph's text, joined with '\n'.
    QStringList parts;
    for (const Paragraph& p : paragraphs()) parts << p.text();
    return parts.join(u'\n');
}

namespace {
// Cell properties, created when the cell has none.
pugi::xml_node tc_props(pugi::xml_node tc) { return schema::ensure(tc, "w:tcPr"); }

// Negative widths throw. "dxa" marks the value as twips.
void set_width_node(pugi::xml_node w, int twips) {
    if (twips < 0) throw Error(ErrorKind::InvalidArgument, QStringLiteral("너비가 음수입니다: %1").arg(twips));
    set_attr(w, "w:w", static_cast<long long>(twips));
    set_attr(w, "w:type", "dxa");
}

// All four values are checked before any element changes, so one bad margin leaves every margin as
// it was.
void write_margins(pugi::xml_node mar, double top, double left, double bottom, double right) {
    const double values[] = {top, left, bottom, right};
    const char* names[] = {"w:top", "w:left", "w:bottom", "w:right"};
    for (int i = 0; i < 4; ++i) {
        if (!(values[i] >= 0) || values[i] > 1584)
            throw Error(ErrorKind::InvalidArgument, QStringLiteral("칸 여백이 범위를 벗어났습니다: %1 pt").arg(values[i]));
    }
    for (int i = 0; i < 4; ++i) {
        // a margin written as "start"/"end" by other programs would stand beside ours
        remove_children(mar, i == 1 ? "w:start" : i == 3 ? "w:end" : "w:none");
        pugi::xml_node e = schema::ensure(mar, names[i]);
        e.remove_attributes();
        // Truncated, not rounded: 10.04 pt is 200.8 twips and becomes 200.
        set_attr(e, "w:w", static_cast<long long>(std::trunc(values[i] * 20)));
        set_attr(e, "w:type", "dxa");
    }
}
}  // namespace

void Cell::set_width(int twips) {
    set_width_node(schema::ensure(tc_props(h_.node), "w:tcW"), twips);
    h_.doc->mark(h_.node);
}

// Only twips widths are reported; percentage or automatic widths give nullopt.
std::optional<int> Cell::width() const {
    pugi::xml_node w = h_.node.child("w:tcPr").child("w:tcW");
    if (!w || std::string_view(w.attribute("w:type").value()) != "dxa") return std::nullopt;
    return int_attr(w, "w:w");
}

void Cell::set_border(BorderSide side, const Border& border) {
    write_border(schema::ensure(tc_props(h_.node), "w:tcBorders"), side_name(side), border);
    h_.doc->mark(h_.node);
}

void Cell::set_margins(double top, double left, double bottom, double right) {
    write_margins(schema::ensure(tc_props(h_.node), "w:tcMar"), top, left, bottom, right);
    h_.doc->mark(h_.node);
}

void Cell::set_shading(const QString& fill) {
    pugi::xml_node s = schema::ensure(tc_props(h_.node), "w:shd");
    s.remove_attributes();
    set_val(s, "clear");
    set_attr(s, "w:color", "auto");
    set_attr(s, "w:fill", utf8(normalize_color(fill)).c_str());
    h_.doc->mark(h_.node);
}

void Cell::set_vertical_alignment(VerticalAlignment a) {
    pugi::xml_node v = schema::ensure(tc_props(h_.node), "w:vAlign");
    set_val(v, a == VerticalAlignment::Top ? "top" : a == VerticalAlignment::Center ? "center" : "bottom");
    h_.doc->mark(h_.node);
}

// When the cell has no paragraph, an empty one is appended so a Paragraph can always be returned.
Paragraph Cell::first_paragraph() const {
    pugi::xml_node tc = h_.node;
    pugi::xml_node p = tc.child("w:p");
    if (!p) p = tc.append_child("w:p");
    return Paragraph({p, h_.doc});
}

// Counts direct w:tr children only.
int Table::row_count() const {
    int n = 0;
    for (pugi::xml_node r : h_.node.children("w:tr")) (void)r, ++n;
    return n;
}

// Counted from the grid, not from cells, so rows whose cells span several columns do not change
// the answer.
int Table::column_count() const {
    int n = 0;
    for (pugi::xml_node c : h_.node.child("w:tblGrid").children("w:gridCol")) (void)c, ++n;
    return n;
}

// Indexes count w:tc elements within the row, not grid columns. A negative index or one past the
// end throws InvalidArgument.
Cell Table::cell(int row, int column) const {
    int r = 0;
    for (pugi::xml_node tr : h_.node.children("w:tr")) {
        if (r++ != row) continue;
        int c = 0;
        for (pugi::xml_node tc : tr.children("w:tc"))
            if (c++ == column) return Cell({tc, h_.doc});
        break;
    }
    throw Error(ErrorKind::InvalidArgument, QStringLiteral("%1행 %2열에 칸이 없습니다").arg(row).arg(column));
}

// The total is summed after the target column is updated, so it already holds the new width. For
// example, a grid of 2000, 2000 and 2000 with column 1 set to 3000 gives 7000.
void Table::set_column_width(int column, int twips) {
    int c = 0;
    bool found = false;
    long long total = 0;
    for (pugi::xml_node g : h_.node.child("w:tblGrid").children("w:gridCol")) {
        if (c++ == column) {
            set_width_node(g, twips);
            // set_width_node adds w:type, but a grid column carries only w:w, so it is removed
            // again.
            g.remove_attribute("w:type");
            found = true;
        }
        total += g.attribute("w:w").as_llong();
    }
    // Throws before any cell or the table width is touched when the grid has no such column.
    if (!found) throw Error(ErrorKind::InvalidArgument, QStringLiteral("%1열이 없습니다").arg(column));
    for (pugi::xml_node tr : h_.node.children("w:tr")) {
        int i = 0;
        // Rows with fewer cells than the index are left as they were.
        for (pugi::xml_node tc : tr.children("w:tc"))
            if (i++ == column) Cell({tc, h_.doc}).set_width(twips);
    }
    set_width_node(schema::ensure(schema::ensure(h_.node, "w:tblPr"), "w:tblW"), static_cast<int>(total));
    h_.doc->mark(h_.node);
}

std::vector<int> Table::column_widths() const {
    std::vector<int> out;
    for (pugi::xml_node g : h_.node.child("w:tblGrid").children("w:gridCol")) out.push_back(g.attribute("w:w").as_int());
    return out;
}

void Table::set_style(const QString& name) {
    // Looks for a table style and throws NoSuchStyle before w:tblPr is touched.
    const std::string id = style_id_for(h_.doc, name, "table");
    set_val(schema::ensure(schema::ensure(h_.node, "w:tblPr"), "w:tblStyle"), id.c_str());
    h_.doc->mark(h_.node);
}

void Table::set_cell_margins(double top, double left, double bottom, double right) {
    write_margins(schema::ensure(schema::ensure(h_.node, "w:tblPr"), "w:tblCellMar"), top, left, bottom, right);
    h_.doc->mark(h_.node);
}

void Table::set_borders(const Border& border) {
    pugi::xml_node b = schema::ensure(schema::ensure(h_.node, "w:tblPr"), "w:tblBorders");
    // One border for all six sides, inside lines included.
    for (BorderSide s : {BorderSide::Top, BorderSide::Left, BorderSide::Bottom, BorderSide::Right, BorderSide::InsideH,
                         BorderSide::InsideV})
        write_border(b, side_name(s), border);
    h_.doc->mark(h_.node);
}

void Table::remove() {
    h_.doc->mark(h_.node);
    h_.node.parent().remove_child(h_.node);
    h_.node = {};
}

// ---- Body ------------------------------------------------------------------------------------

Paragraph Body::last_paragraph() const {
    // Searches backwards over the body's children. With no paragraph, it returns a default
    // Paragraph with an empty handle.
    for (pugi::xml_node c = h_.node.last_child(); c; c = c.previous_sibling())
        if (std::string_view(c.name()) == "w:p") return Paragraph({c, h_.doc});
    return Paragraph();
}

Paragraph Body::add_page_break() {
    // The break sits in its own new paragraph, placed by add_paragraph before w:sectPr.
    Paragraph p = add_paragraph();
    p.add_run().add_break(BreakType::Page);
    return p;
}

// ---- Section and Footer ----------------------------------------------------------------------

SectionStart Section::start() const {
    // A missing or unknown w:type reads as NewPage, which is the default when no type is written.
    std::string_view v = h_.node.child("w:type").attribute("w:val").value();
    if (v == "continuous") return SectionStart::Continuous;
    if (v == "nextColumn") return SectionStart::NewColumn;
    if (v == "evenPage") return SectionStart::EvenPage;
    if (v == "oddPage") return SectionStart::OddPage;
    return SectionStart::NewPage;
}

void Section::set_start(SectionStart s) {
    const char* v = "nextPage";
    switch (s) {
        case SectionStart::Continuous: v = "continuous"; break;
        case SectionStart::NewColumn: v = "nextColumn"; break;
        case SectionStart::NewPage: v = "nextPage"; break;
        case SectionStart::EvenPage: v = "evenPage"; break;
        case SectionStart::OddPage: v = "oddPage"; break;
    }
    set_val(schema::ensure(h_.node, "w:type"), v);
    h_.doc->mark(h_.node);
}

void Section::set_page_size(int width, int height) {
    if (width <= 0 || height <= 0)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("쓸 수 없는 쪽 크기입니다: %1 × %2").arg(width).arg(height));
    pugi::xml_node s = schema::ensure(h_.node, "w:pgSz");
    set_attr(s, "w:w", static_cast<long long>(width));
    set_attr(s, "w:h", static_cast<long long>(height));
    // Landscape only when wider than tall; for example, 16838 × 11906 gets w:orient, and a square
    // page stays portrait.
    if (width > height)
        set_attr(s, "w:orient", "landscape");
    else
        s.remove_attribute("w:orient");
    h_.doc->mark(h_.node);
}

int Section::page_width() const { return h_.node.child("w:pgSz").attribute("w:w").as_int(); }
int Section::page_height() const { return h_.node.child("w:pgSz").attribute("w:h").as_int(); }

void Section::set_margins(int top, int bottom, int left, int right) {
    pugi::xml_node m = schema::ensure(h_.node, "w:pgMar");
    set_attr(m, "w:top", static_cast<long long>(top));
    set_attr(m, "w:right", static_cast<long long>(right));
    set_attr(m, "w:bottom", static_cast<long long>(bottom));
    set_attr(m, "w:left", static_cast<long long>(left));
    // the schema asks for all seven
    if (!m.attribute("w:header")) set_attr(m, "w:header", 720LL);
    if (!m.attribute("w:footer")) set_attr(m, "w:footer", 720LL);
    if (!m.attribute("w:gutter")) set_attr(m, "w:gutter", 0LL);
    h_.doc->mark(h_.node);
}

std::optional<int> Section::margin(BorderSide side) const {
    // side_name gives the w:pgMar attribute; a missing margin gives nullopt.
    return int_attr(h_.node.child("w:pgMar"), side_name(side));
}

void Section::set_columns(int count, bool separator, int space) {
    // Between 1 and 45 columns and a space of zero or more; anything else throws before w:cols is
    // touched.
    if (count < 1 || count > 45 || space < 0)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("쓸 수 없는 단 설정입니다: %1단, 간격 %2").arg(count).arg(space));
    // Every old w:cols goes, with any per-column w:col children, and one fresh element is put in
    // its place.
    remove_children(h_.node, "w:cols");
    pugi::xml_node c = schema::insert_ordered(h_.node, "w:cols");
    set_attr(c, "w:num", static_cast<long long>(count));
    // Separator and spacing are written only for more than one column.
    if (count > 1) {
        if (separator) set_attr(c, "w:sep", "1");
        set_attr(c, "w:space", static_cast<long long>(space));
    }
    h_.doc->mark(h_.node);
}

int Section::column_count() const {
    auto n = int_attr(h_.node.child("w:cols"), "w:num");
    // A missing or non-positive count reads as 1.
    return n && *n > 0 ? *n : 1;
}

int Section::column_space() const {
    auto n = int_attr(h_.node.child("w:cols"), "w:space");
    // A missing or negative space reads as 720 twips (half an inch).
    return n && *n >= 0 ? *n : 720;
}

namespace {
// The first footer reference with no type or type "default". Even-page and first-page references
// are skipped.
pugi::xml_node default_footer_ref(pugi::xml_node sect) {
    for (pugi::xml_node r : sect.children("w:footerReference")) {
        std::string_view t = r.attribute("w:type").value();
        if (t.empty() || t == "default") return r;
    }
    return {};
}
}  // namespace

// With no default reference, the section shows the previous section's footer.
bool Section::footer_linked_to_previous() const { return !default_footer_ref(h_.node); }

Footer Section::footer() {
    DocumentImpl* d = h_.doc;
    if (pugi::xml_node ref = default_footer_ref(h_.node)) {
        const std::string target = d->target_of(d->main_part, ref.attribute("r:id").value());
        // Reuses the part only when the relationship resolves to a part that is there.
        if (!target.empty() && d->has_part(target)) {
            XmlPart& part = d->part(target);
            pugi::xml_node root = part.doc.document_element();
            return Footer({root, d});
        }
        h_.node.remove_child(ref);  // a reference to nothing is replaced
    }
    // A fresh part name is taken in the main part's folder, and the new footer holds one empty
    // paragraph.
    const std::string name = d->unused_name(ooxml::dir_of(d->main_part) + "footer", ".xml");
    XmlPart& part = d->new_xml_part(
        name, std::string("<w:ftr xmlns:w=\"") + ns::kW + "\" xmlns:r=\"" + ns::kR + "\"><w:p/></w:ftr>");
    // The content-type override, relationship and reference are added in this order, so the new
    // reference carries the id just made.
    d->add_override(name, ns::kCtFooter);
    const std::string id = d->add_relationship(d->main_part, ns::kRelFooter, name);
    pugi::xml_node ref = schema::insert_ordered(h_.node, "w:footerReference");
    set_attr(ref, "w:type", "default");
    set_attr(ref, "r:id", id.c_str());
    d->mark(h_.node);
    return Footer({part.doc.document_element(), d});
}

// ---- Styles and Settings ---------------------------------------------------------------------

QString Style::name() const { return ui_style_name(qstr(h_.node.child("w:name").attribute("w:val").value())); }
QString Style::style_id() const { return qstr(h_.node.attribute("w:styleId").value()); }
QString Style::type() const {
    const char* t = h_.node.attribute("w:type").value();
    // A style with no w:type is treated as a paragraph style.
    return *t ? qstr(t) : QStringLiteral("paragraph");
}

QString Style::based_on() const {
    const char* id = h_.node.child("w:basedOn").attribute("w:val").value();
    // Empty when there is no w:basedOn or its id points at no style.
    if (!*id) return {};
    pugi::xml_node s = style_by_id(h_.doc, id);
    return s ? ui_style_name(qstr(s.child("w:name").attribute("w:val").value())) : QString();
}

void Style::set_based_on(const QString& name) {
    // The base is looked up with this style's own type; an unknown name throws before anything
    // changes.
    const std::string id = style_id_for(h_.doc, name, utf8(type()).c_str());
    set_val(schema::ensure(h_.node, "w:basedOn"), id.c_str());
    h_.doc->mark(h_.node);
}

ParagraphFormat Style::paragraph_format() const {
    // The local subclass passes the style's handle to ParagraphFormat, so the returned format
    // edits the style's own w:pPr.
    struct Access : ParagraphFormat {
        explicit Access(detail::Handle h) : ParagraphFormat(h) {}
    };
    return Access(h_);
}

// Every style of every type, in the order the styles part holds them.
std::vector<Style> Styles::all() const {
    std::vector<Style> out;
    for (pugi::xml_node s : styles_root(doc_).children("w:style")) out.emplace_back(detail::Handle{s, doc_});
    return out;
}

std::optional<Style> Styles::find(const QString& name) const {
    // No type is asked for, so the first style with this name is found whatever its type.
    pugi::xml_node s = style_by_name(doc_, name);
    if (!s) return std::nullopt;
    return Style({s, doc_});
}

Style Styles::get(const QString& name) const {
    auto s = find(name);
    if (!s) throw Error(ErrorKind::NoSuchStyle, QStringLiteral("문서에 이 이름의 스타일이 없습니다: ") + name);
    return *s;
}

Style Styles::add_paragraph_style(const QString& name, const QString& based_on) {
    if (name.trimmed().isEmpty()) throw Error(ErrorKind::InvalidArgument, QStringLiteral("스타일에는 이름이 있어야 합니다"));
    // A paragraph style of that name already there is returned as it is, and based_on is then
    // ignored.
    if (pugi::xml_node s = style_by_name(doc_, name, "paragraph")) return Style({s, doc_});
    std::string base_id;
    // The base is resolved before any insert, so an unknown base throws with the styles unchanged.
    if (!based_on.isEmpty()) base_id = style_id_for(doc_, based_on, "paragraph");
    QString id = name;
    // Only ASCII letters, digits, '_' and '-' stay in the id. A name with none of them gets
    // "Style". A taken id gets 2, 3 and so on appended, so "My Style" becomes "MyStyle", then
    // "MyStyle2".
    id.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_\\-]")));
    if (id.isEmpty()) id = QStringLiteral("Style");
    QString unique = id;
    for (int n = 2; style_by_id(doc_, utf8(unique)); ++n) unique = id + QString::number(n);
    pugi::xml_node root = styles_root(doc_);
    pugi::xml_node s = schema::insert_ordered(root, "w:style");
    set_attr(s, "w:type", "paragraph");
    set_attr(s, "w:customStyle", "1");
    set_attr(s, "w:styleId", utf8(unique).c_str());
    // The w:name holds the stored form of the name, the form style_by_name compares against.
    set_val(s.append_child("w:name"), utf8(stored_style_name(name)).c_str());
    if (!base_id.empty()) set_val(s.append_child("w:basedOn"), base_id.c_str());
    s.append_child("w:qFormat");
    doc_->mark(s);
    return Style({s, doc_});
}

void Settings::set_mirror_margins(bool on) {
    // Changes go through part.dirty rather than mark, for the whole settings part.
    XmlPart& part = doc_->settings();
    pugi::xml_node root = part.doc.document_element();
    int count = 0;
    for (pugi::xml_node m : root.children("w:mirrorMargins")) (void)m, ++count;
    // Returns early when the state already matches, so the part is not dirtied. Duplicates, or a
    // single element with w:val off, are rewritten as at most one bare element.
    if (on && count == 1 && mirror_margins()) return;  // asked again: nothing changes
    if (!on && count == 0) return;
    remove_children(root, "w:mirrorMargins");
    if (on) schema::insert_ordered(root, "w:mirrorMargins");
    part.dirty = true;
}

bool Settings::mirror_margins() const {
    pugi::xml_node m = doc_->settings().doc.document_element().child("w:mirrorMargins");
    return m && on_off_value(m);
}

void Settings::set_do_not_expand_shift_return(bool on) {
    // Same pattern as mirror margins, inside w:compat.
    XmlPart& part = doc_->settings();
    pugi::xml_node root = part.doc.document_element();
    pugi::xml_node compat = root.child("w:compat");
    int count = 0;
    for (pugi::xml_node m : compat.children("w:doNotExpandShiftReturn")) (void)m, ++count;
    if (on && count == 1 && do_not_expand_shift_return()) return;  // asked again: nothing changes
    if (!on && count == 0) return;
    // w:compat is created only when something must be written into it.
    if (!compat) compat = schema::insert_ordered(root, "w:compat");
    remove_children(compat, "w:doNotExpandShiftReturn");
    if (on) schema::insert_ordered(compat, "w:doNotExpandShiftReturn");
    part.dirty = true;
}

bool Settings::do_not_expand_shift_return() const {
    pugi::xml_node m = doc_->settings().doc.document_element().child("w:compat").child("w:doNotExpandShiftReturn");
    return m && on_off_value(m);
}

// Every w:zoom without a percent gets "100"; the part is dirtied only when one changed.
void Settings::complete_zoom() {
    XmlPart& part = doc_->settings();
    bool changed = false;
    for (pugi::xml_node zoom : part.doc.document_element().children("w:zoom")) {
        if (*zoom.attribute("w:percent").value()) continue;
        set_attr(zoom, "w:percent", "100");
        changed = true;
    }
    if (changed) part.dirty = true;
}

}  // namespace docx
