// Internals shared by the files of the .docx layer.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/docx/document.h"

#include "platform/ooxml/deflate_stream.h"
#include "platform/ooxml/package.h"

namespace docx {

namespace ns {
inline constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr const char* kRelDoc =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kRelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kRelSettings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";
inline constexpr const char* kRelFooter = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
inline constexpr const char* kRelImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kCtDocument =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr const char* kCtStyles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr const char* kCtSettings =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
inline constexpr const char* kCtFooter = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";
}  // namespace ns

// One parsed XML part; `dirty` parts are written on save, the others copied as stored.
struct XmlPart {
    std::string name;
    pugi::xml_document doc;
    bool dirty = false;
};

struct DocumentImpl {
    QString path;
    std::unique_ptr<ooxml::Package> package;  // the opened file, or our blank package
    std::map<std::string, std::unique_ptr<XmlPart>> xml;
    std::map<const void*, XmlPart*> by_root;  // document node -> part

    std::string main_part;  // "word/document.xml"
    std::string styles_part;
    std::string settings_part;
    pugi::xml_node body;
    int next_drawing_id = 0;  // 0: not yet counted

    // Body content written out by Document::flush_finished_body(): runs of body items,
    // serialised and deflated, each standing in the body as a marker (a processing
    // instruction named kWrittenMarker whose value is the run's index here). The last run
    // stays open while the items that follow it join it.
    static constexpr const char* kWrittenMarker = "tolvex-written";
    std::vector<std::shared_ptr<const ooxml::DeflatedPiece>> written;
    std::unique_ptr<ooxml::DeflateStream> run_stream;  // the open run's (kept for the next one)
    pugi::xml_node open_marker;                        // the open run's marker, or null

    ~DocumentImpl();

    bool has_part(const std::string& name) const;
    std::string read_part(const std::string& name) const;  // throws BadPart when missing
    std::vector<std::string> part_names() const;
    // Parses a part on first use (throws BadPart).
    XmlPart& part(const std::string& name);
    XmlPart& new_xml_part(const std::string& name, const std::string& xml_text);
    void mark(pugi::xml_node any_node_of_part);
    // The part a node belongs to (the main part when unknown).
    std::string part_name_of(pugi::xml_node node) const;

    // Relationships of a part ("word/_rels/document.xml.rels"), created when missing.
    XmlPart& rels_of(const std::string& part_name);
    // The absolute part name a relationship of `source` points to, by id ("" when none).
    std::string target_of(const std::string& source, const std::string& rel_id);
    // Adds a relationship from `source` to `target_part`; returns its id.
    std::string add_relationship(const std::string& source, const char* type, const std::string& target_part);
    void add_override(const std::string& part_name, const char* content_type);
    void add_default(const char* extension, const char* content_type);
    // A part name not yet used: prefix + N + suffix ("word/footer" 1 ".xml").
    std::string unused_name(const std::string& prefix, const std::string& suffix) const;

    XmlPart& styles();
    XmlPart& settings();

    // Moves one body item into the open run (a new run, and its marker, when the item does
    // not follow the open one) and frees its nodes.
    void write_out(pugi::xml_node item);
    // Ends the open run: later items start a run of their own.
    void close_open_run();
    // The main part's XML handed to `text` a slice at a time, each written run handed to
    // `run` where its marker stands.
    void write_main_part(const std::function<void(std::string_view)>& text,
                         const std::function<void(const std::shared_ptr<const ooxml::DeflatedPiece>&)>& run);
    // A part's XML deflated as it is serialised (the main part with its written runs).
    std::vector<std::shared_ptr<const ooxml::DeflatedPiece>> deflate_part(XmlPart& part);
    // Counts the drawings' ids once (next_drawing_id), before any leaves the tree.
    void count_drawing_ids();

    // Loads structure after the parts are reachable: main part, body. Throws NotDocument.
    void load();
};

// The package layer's error as the document's.
[[noreturn]] void rethrow(const ooxml::Error& e);

// ---- XML helpers ----------------------------------------------------------------

std::string utf8(const QString& s);
QString qstr(const char* s);

// A `w:val` attribute (other attributes: `name` in full, e.g. "w:fill").
void set_val(pugi::xml_node n, const char* val);
void set_attr(pugi::xml_node n, const char* name, const char* val);
void set_attr(pugi::xml_node n, const char* name, long long val);
// An on/off property: true -> <w:b/>, false -> <w:b w:val="0"/>.
bool on_off_value(pugi::xml_node n);
void write_border(pugi::xml_node parent, const char* edge, const Border& b);
const char* side_name(BorderSide side);
QString normalize_color(const QString& c);

// Style names: Word keeps some built-in names in lower case in the file ("heading 1").
QString ui_style_name(const QString& stored);
QString stored_style_name(const QString& ui);

}  // namespace docx
