// JsonStore on any file content: a read gives the value or the default, an update over an
// unreadable file keeps the old bytes in "<name>.bak", and what was written reads back the
// same.
#include <cstdlib>

#include "fuzz_common.h"
#include "platform/json_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = fuzz::scratch_file("state.json");
    QFile::remove(path + QStringLiteral(".bak"));
    fuzz::write_file(path, bytes);

    JsonStore store(path);
    JsonStore::ReadStatus status;
    const ojson value = store.read(ojson::object(), &status);
    if (status == JsonStore::ReadStatus::Missing) std::abort();

    if (!store.update([](ojson& j) { j["fuzz"] = "가"; })) std::abort();
    if (status == JsonStore::ReadStatus::Unreadable) {
        QFile bak(path + QStringLiteral(".bak"));
        if (!bak.open(QIODevice::ReadOnly) || bak.readAll() != bytes) std::abort();
    }
    const ojson back = store.read(ojson(), &status);
    if (status != JsonStore::ReadStatus::Ok || !back.is_object() || back.value("fuzz", std::string()) != "가")
        std::abort();
    if (value.is_object()) {
        ojson expected = value;
        expected["fuzz"] = "가";
        if (back != expected) std::abort();
    }
    return 0;
}
