/*
 * Reads, writes and builds .hwpx archives through ooxml::Package, and offers pugixml helpers that
 * find or add elements by prefixed name. write_package is the one writer: pack_folder loads each
 * named file into memory and hands the list to it, and read_entries returns entries in the same
 * shape. prefix_for yields the prefix that callers join to a local name before using the element
 * helpers, because those helpers match the whole name string.
 */
#include "platform/hwpx/package.h"

#include <QFile>

#include "platform/ooxml/package.h"

namespace hwpx {

std::vector<Entry> read_entries(const QString& path) {
    auto package = ooxml::Package::open(path);
    std::vector<Entry> out;
    for (const std::string& name : package->entries()) out.push_back({name, package->read(name)});
    return out;
}

void write_package(const QString& path, const std::vector<Entry>& entries) {
    auto package = ooxml::Package::create();
    // Two passes put the mimetype entry ahead of every other, wherever it sits in `entries`, and
    // set_stored keeps it uncompressed.
    for (const Entry& e : entries)
        if (e.name == kMimetypeEntry) package->set_stored(e.name, e.data);
    for (const Entry& e : entries)
        if (e.name != kMimetypeEntry) package->set(e.name, e.data);
    package->save_as(path);
}

void pack_folder(const QString& folder, const QStringList& names, const QString& path) {
    std::vector<Entry> entries;
    for (const QString& name : names) {
        QFile f(folder + QLatin1Char('/') + name);
        // A file that cannot be opened stops the pack before anything is written, so `path` is not
        // touched.
        if (!f.open(QIODevice::ReadOnly))
            throw ooxml::Error(ooxml::ErrorKind::FileMissing, QStringLiteral("파일을 읽을 수 없습니다: ") + f.fileName());
        entries.push_back({name.toStdString(), f.readAll().toStdString()});
    }
    write_package(path, entries);
}

std::string prefix_for(pugi::xml_node root, std::string_view uri, std::string_view fallback) {
    for (pugi::xml_attribute a : root.attributes()) {
        std::string_view n = a.name();
        // Only a declaration bound to `uri` counts. For example, xmlns:hp="…/paragraph" gives
        // "hp:", while a plain xmlns gives "".
        if (std::string_view(a.value()) != uri) continue;
        if (n == "xmlns") return {};
        if (n.substr(0, 6) == "xmlns:") return std::string(n.substr(6)) + ":";
    }
    return std::string(fallback);
}

pugi::xml_node first_child(pugi::xml_node parent, const std::string& qname) { return parent.child(qname.c_str()); }

pugi::xml_node first_descendant(pugi::xml_node parent, const std::string& qname) {
    // The type check keeps a declaration or processing instruction that happens to bear the same
    // name from matching.
    return parent.find_node([&](pugi::xml_node n) { return n.type() == pugi::node_element && qname == n.name(); });
}

std::vector<pugi::xml_node> children(pugi::xml_node parent, const std::string& qname) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n : parent.children(qname.c_str())) out.push_back(n);
    return out;
}

pugi::xml_node ensure_child(pugi::xml_node parent, const std::string& qname) {
    pugi::xml_node n = parent.child(qname.c_str());
    // An existing first match is returned unchanged. Only a missing child is appended, as the
    // parent's last child.
    return n ? n : parent.append_child(qname.c_str());
}

}  // namespace hwpx
