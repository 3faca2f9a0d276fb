// The .xlsx reader on well-formed packages whose XML is mutated: the input's first byte
// picks a part of a small workbook made by the tests' fixture script, the rest replaces
// that part's XML. This reaches the XML handling that raw bytes rarely get past the zip
// layer to.
#include <zip.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "fuzz_common.h"
#include "fuzz_xlsx_exercise.h"

namespace {

constexpr std::array<const char*, 7> kParts = {
    "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/styles.xml",
    "xl/_rels/workbook.xml.rels", "[Content_Types].xml", "xl/worksheets/sheet2.xml",
};

// The template's entries, read once.
const std::map<std::string, std::string>& template_entries() {
    static const std::map<std::string, std::string> entries = [] {
        std::map<std::string, std::string> out;
        int err = 0;
        zip_t* z = zip_open(TOLVEX_FUZZ_TEMPLATE, ZIP_RDONLY, &err);
        if (!z) std::abort();
        const zip_int64_t n = zip_get_num_entries(z, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) std::abort();
            std::string bytes(st.size, '\0');
            zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
            if (!f || zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size)) std::abort();
            zip_fclose(f);
            out[st.name] = std::move(bytes);
        }
        zip_discard(z);
        return out;
    }();
    return entries;
}

void write_package(const QString& path, const std::string& part, const std::string& xml) {
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) std::abort();
    for (const auto& [name, bytes] : template_entries()) {
        const std::string& content = name == part ? xml : bytes;
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        const zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        if (idx < 0) std::abort();
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string part = kParts[data[0] % kParts.size()];
    const std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString path = fuzz::scratch_file("pkg.xlsx");
    write_package(path, part, xml);
    fuzz::exercise_workbook(path);
    return 0;
}
