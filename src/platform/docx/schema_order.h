// The child order WordprocessingML prescribes for the elements this layer writes into.
// Word refuses (or "repairs") a document whose children stand out of order, so every
// child the layer adds goes through insert_ordered().
#pragma once

#include <pugixml.hpp>
#include <string_view>

namespace docx::schema {

// The rank of `child` among the children of `parent` (both full names with the "w:"
// prefix); children of equal rank may stand in any order among themselves. -1 when the
// parent has no order table or the child is not in it.
int child_rank(std::string_view parent, std::string_view child);
// Whether there is an order table for this element.
bool has_order(std::string_view parent);

// The first child of that name, or null.
pugi::xml_node find(pugi::xml_node parent, const char* name);
// A new child of that name at its place: after the last child of an equal or lower rank,
// else first (children the table does not know are passed over).
pugi::xml_node insert_ordered(pugi::xml_node parent, const char* name);
// The first child of that name, added in order when missing.
pugi::xml_node ensure(pugi::xml_node parent, const char* name);

}  // namespace docx::schema
