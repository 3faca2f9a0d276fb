// The .xlsx reader on raw bytes: whatever a file holds, opening it ends in a workbook or
// an xlsx::Error, in bounded time and memory; what opened can be read, changed and saved.
#include <exception>

#include "fuzz_common.h"
#include "fuzz_xlsx_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::scratch_file("in.xlsx");
    fuzz::write_file(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    fuzz::exercise_workbook(path);
    return 0;
}
