// The .hwpx package (OWPML): a zip of XML parts with an uncompressed "mimetype" first.
// Built on the one package layer (platform/ooxml); errors are ooxml::Error by kind.
#pragma once

#include <QString>
#include <QStringList>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace hwpx {

inline constexpr std::string_view kMimetypeEntry = "mimetype";
inline constexpr std::string_view kMimetype = "application/hwp+zip";
inline constexpr char kParagraphNamespace[] = "http://www.hancom.co.kr/hwpml/2011/paragraph";

struct Entry {
    std::string name;
    std::string data;
};

// Every entry of a package, in archive order. Throws ooxml::Error (FileMissing, NotZip,
// BadPart, ...).
std::vector<Entry> read_entries(const QString& path);

// Writes a package: the "mimetype" entry first and stored, every other entry in the given
// order and deflated. The archive is written beside `path` and renamed over it when whole,
// so a failure leaves an existing file untouched. Throws ooxml::Error.
void write_package(const QString& path, const std::vector<Entry>& entries);

// Zips the files of a folder (named relative to it, "/" separators) in the given order.
void pack_folder(const QString& folder, const QStringList& names, const QString& path);

// The prefix ("hp:") that `root` binds to `uri`, from its xmlns attributes; "" when the
// namespace is the default one; `fallback` when the root does not bind it.
std::string prefix_for(pugi::xml_node root, std::string_view uri, std::string_view fallback);

// Elements by qualified name ("hp:run").
pugi::xml_node first_child(pugi::xml_node parent, const std::string& qname);
pugi::xml_node first_descendant(pugi::xml_node parent, const std::string& qname);
std::vector<pugi::xml_node> children(pugi::xml_node parent, const std::string& qname);
// The child of that name, appended when missing.
pugi::xml_node ensure_child(pugi::xml_node parent, const std::string& qname);

}  // namespace hwpx
