// The .xlsx reader on well-formed packages whose XML is mutated: the input's first byte
// picks a part of a small workbook made by the tests' fixture script, the rest replaces
// that part's XML. This reaches the XML handling that raw bytes rarely get past the zip
// layer to.
#include <array>
#include <string>

#include "fuzz_common.h"
#include "fuzz_xlsx_exercise.h"
#include "platform/ooxml/package.h"

namespace {

constexpr std::array<const char*, 7> kParts = {
    "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml", "xl/styles.xml",
    "xl/_rels/workbook.xml.rels", "[Content_Types].xml", "xl/worksheets/sheet2.xml",
};

void write_package(const QString& path, const std::string& part, std::string xml) {
    auto package = ooxml::Package::open(fuzz::template_copy());
    package->set(part, std::move(xml));
    package->save_as(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string part = kParts[data[0] % kParts.size()];
    std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString path = fuzz::scratch_file("pkg.xlsx");
    write_package(path, part, std::move(xml));
    fuzz::exercise_workbook(path);
    return 0;
}
