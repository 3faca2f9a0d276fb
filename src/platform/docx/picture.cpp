// Inline PNG pictures: the media part, its relationship and content type, and the drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/docx/docx_internal.h"
#include "platform/ooxml/xml.h"

namespace docx {

namespace {

// Reads four bytes as one big-endian value, the byte order PNG uses for chunk lengths and header
// fields.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Width and height from the IHDR chunk, which a PNG must start with.
bool png_size(const QByteArray& png, std::uint32_t& w, std::uint32_t& h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes is the smallest input that holds the signature plus a whole IHDR chunk: 8 signature
    // + 4 length + 4 type + 13 data + 4 CRC.
    if (png.size() < 33) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(png.constData());
    // The first chunk must be IHDR with a length of 13; the width then sits at offset 16 and the
    // height at offset 20.
    if (std::memcmp(p, sig, 8) != 0 || be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    w = be32(p + 16);
    h = be32(p + 20);
    // Zero sizes are refused, so add_picture's height calculation never divides by zero. Values
    // above 0x7FFFFFFF are refused too.
    return w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
}

// Hands out ids one after another. The first call counts the ids already present in the tree.
int next_drawing_id(DocumentImpl& d) {
    d.count_drawing_ids();
    return d.next_drawing_id++;
}

pugi::xml_node add(pugi::xml_node parent, const char* name, std::initializer_list<std::pair<const char*, std::string>> attrs = {}) {
    pugi::xml_node n = parent.append_child(name);
    for (auto& [k, v] : attrs) n.append_attribute(k) = v.c_str();
    return n;
}

}  // namespace

void DocumentImpl::count_drawing_ids() {
    // Zero means the body has not been counted yet. Later calls keep the running counter.
    if (next_drawing_id != 0) return;
    long long max_id = 0;
    for (pugi::xpath_node x : body.root().select_nodes("//wp:docPr"))
        max_id = std::max(max_id, x.node().attribute("id").as_llong());
    // The highest existing id is capped at 2^30 so the int cannot overflow. For example, existing
    // ids 1 and 3 give a next id of 4.
    next_drawing_id = static_cast<int>(std::min<long long>(max_id, 1 << 30)) + 1;
}

void Run::add_picture(const QByteArray& png, std::int64_t width_emu) {
    std::uint32_t pw = 0, ph = 0;
    if (!png_size(png, pw, ph)) throw Error(ErrorKind::NotPng, QStringLiteral("그림이 PNG 이미지가 아닙니다"));
    // The limit is 100 inches, which is 91,440,000 EMU.
    if (width_emu <= 0 || width_emu > 100 * kEmuPerInch)
        throw Error(ErrorKind::InvalidArgument, QStringLiteral("그림 너비가 범위를 벗어났습니다: %1 EMU").arg(width_emu));
    // The height keeps the PNG's proportions: an 800×600 image 914400 EMU wide gets round(914400 ×
    // 600 / 800) = 685800 EMU.
    const std::int64_t height_emu = std::llround(static_cast<double>(width_emu) * ph / pw);
    DocumentImpl& d = *h_.doc;

    const std::string media = d.unused_name(ooxml::dir_of(d.main_part) + "media/image", ".png");
    try {
        d.package->set(media, std::string(png.constData(), static_cast<size_t>(png.size())));
    } catch (const ooxml::Error& e) {
        rethrow(e);
    }
    d.add_default("png", "image/png");
    // The relationship belongs to the part that holds the run, such as a footer, so r:embed
    // resolves in that part's own rels.
    const std::string rid = d.add_relationship(d.part_name_of(h_.node), ns::kRelImage, media);
    const int id = next_drawing_id(d);
    const std::string cx = std::to_string(width_emu), cy = std::to_string(height_emu);
    const std::string name = "Picture " + std::to_string(id);

    // Namespaces are declared on the elements themselves, because the part's root may not declare
    // them.
    pugi::xml_node inline_ = add(h_.node.append_child("w:drawing"), "wp:inline",
                                 {{"xmlns:wp", ns::kWp}, {"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
    add(inline_, "wp:extent", {{"cx", cx}, {"cy", cy}});
    add(inline_, "wp:docPr", {{"id", std::to_string(id)}, {"name", name}});
    add(add(inline_, "wp:cNvGraphicFramePr"), "a:graphicFrameLocks", {{"xmlns:a", ns::kA}, {"noChangeAspect", "1"}});
    pugi::xml_node graphic_data =
        add(add(inline_, "a:graphic", {{"xmlns:a", ns::kA}}), "a:graphicData", {{"uri", ns::kPic}});
    pugi::xml_node pic = add(graphic_data, "pic:pic", {{"xmlns:pic", ns::kPic}});
    pugi::xml_node nv = add(pic, "pic:nvPicPr");
    add(nv, "pic:cNvPr", {{"id", "0"}, {"name", media.substr(media.rfind('/') + 1)}});
    add(nv, "pic:cNvPicPr");
    pugi::xml_node fill = add(pic, "pic:blipFill");
    add(fill, "a:blip", {{"xmlns:r", ns::kR}, {"r:embed", rid}});
    add(add(fill, "a:stretch"), "a:fillRect");
    pugi::xml_node sp = add(pic, "pic:spPr");
    pugi::xml_node xfrm = add(sp, "a:xfrm");
    add(xfrm, "a:off", {{"x", "0"}, {"y", "0"}});
    add(xfrm, "a:ext", {{"cx", cx}, {"cy", cy}});
    add(add(sp, "a:prstGeom", {{"prst", "rect"}}), "a:avLst");
    // Marks the run's part dirty, so the save serialises the new drawing instead of copying the
    // stored bytes.
    d.mark(h_.node);
}

}  // namespace docx
