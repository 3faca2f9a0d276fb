// XML helpers shared by the package formats (.xlsx, .docx): element names compared
// without their namespace prefix, parts parsed and serialised, relationship targets.
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/ooxml/package.h"

namespace ooxml {

// "w:p" -> "p".
std::string_view local_name(const char* name);
// The first child element of that local name.
pugi::xml_node child(pugi::xml_node parent, std::string_view local);
// The prefix ("w:" or "") of an element, for new siblings and children.
std::string prefix_of(pugi::xml_node node);
// A prefixed attribute by its local name ("r:id" by "id").
pugi::xml_attribute attr_local(pugi::xml_node node, std::string_view local);
// An element's whole text as XML reads it: its text and CDATA pieces joined, whatever
// comments or processing instructions stand between them. The common element of one piece
// costs no copy beyond the result.
std::string element_text(pugi::xml_node node);
// The same appended to `out`.
void append_element_text(pugi::xml_node node, std::string& out);

// The deepest nesting a part may have. Real documents stay far below it (a worksheet's
// rich text about 8 levels, Word's nested tables a few dozen); a part nested deeper is
// refused when it is parsed, so no walk over a part recurses over untrusted depth
// (pugixml removes a node's subtree recursively).
inline constexpr int kMaxXmlDepth = 256;

// Parses a part's bytes (copied); throws BadPart naming the part when they are not XML or
// nest deeper than kMaxXmlDepth.
void parse_xml(pugi::xml_document& doc, std::string_view data, std::string_view part_name);
// The same in place: the document points into `data`, which must outlive it.
void parse_xml_in_place(pugi::xml_document& doc, char* data, size_t size, std::string_view part_name);
// Parses a part read from the package; throws BadPart (missing, damaged, not XML).
void parse_part(pugi::xml_document& doc, const Package& package, std::string_view part_name);
// A document as a part's bytes: declaration kept (one added when missing), no
// indentation, carriage returns in text kept as character references.
// `expected_size`, when known (the part as it was read, say), is reserved at once, so that
// a large part is not copied over as the text grows.
std::string serialize(const pugi::xml_document& doc, size_t expected_size = 0);
// The same bytes handed to `out` a slice at a time, so that a large part never stands
// whole in memory.
void serialize_to(const pugi::xml_document& doc, const std::function<void(std::string_view)>& out);
// One node's XML as serialize() writes it inside its document.
void serialize_node_to(pugi::xml_node node, const std::function<void(std::string_view)>& out);

// "xl/worksheets/sheet1.xml" -> "xl/worksheets/".
std::string dir_of(std::string_view part);
// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" -> "_rels/.rels".
std::string rels_part_of(std::string_view part);
// A relationship target resolved against its source part's folder ("../media/a.png").
std::string resolve_target(std::string_view base_dir, std::string_view target);
// The target to write in a relationship of `from_part` that points at `to_part`:
// relative to the source's folder when below it ("media/image1.png"), else absolute
// ("/customXml/item1.xml").
std::string relative_target(std::string_view from_part, std::string_view to_part);
// The package's main part: the target of its officeDocument relationship in
// "_rels/.rels". Throws MissingMainPart when there is none or it is not in the package.
std::string main_part(const Package& package);

}  // namespace ooxml
