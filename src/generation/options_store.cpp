/*
 * Reads and writes one options file as a whole JSON object. read() loads it through the injected
 * Reader when one is set, else through JsonStore, and turns the load status into an OptionsRead
 * whose data is filled only when the file holds an object. Saves go save_keys, then rewrite, then
 * write_object. rewrite reads the whole file first and stops only on an I/O failure. write_object
 * creates the folder before JsonStore writes the object.
 */
#include "generation/options_store.h"

#include <QDir>
#include <QFileInfo>

#include "generation/option_payload.h"

namespace options {

OptionsStore::OptionsStore(QString path, Reader reader)
    : path_(path.isEmpty() ? options_file_path() : std::move(path)), reader_(std::move(reader)) {}

OptionsRead OptionsStore::read() const {
    OptionsRead out;
    JsonStore::Loaded l = reader_ ? reader_(path_) : JsonStore(path_).load();
    switch (l.status) {
    case JsonStore::LoadStatus::Missing:
        out.status = OptionsRead::Status::Missing;
        break;
    case JsonStore::LoadStatus::IoError:
        out.status = OptionsRead::Status::IoError;
        out.error = l.error;
        break;
    case JsonStore::LoadStatus::ParseError:
        out.status = OptionsRead::Status::ParseError;
        out.error = l.error;
        break;
    case JsonStore::LoadStatus::Ok:
        // Valid JSON that is an array, a string or a number counts as NotObject, and data keeps
        // its empty object.
        if (l.value.is_object()) {
            out.status = OptionsRead::Status::Ok;
            out.data = std::move(l.value);
        } else {
            out.status = OptionsRead::Status::NotObject;
            out.error = QStringLiteral("not a JSON object");
        }
        break;
    }
    return out;
}

bool OptionsStore::write_object(const ojson& object, QString* error) const {
    const QString dir = QFileInfo(path_).absolutePath();
    // When the folder cannot be made, nothing is written and the caller gets the folder path in
    // the reason.
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("폴더를 만들 수 없습니다: %1").arg(dir);
        return false;
    }
    JsonWriteOptions opts;
    opts.object_expected = true;
    return JsonStore(path_).write(object, opts, error);
}

bool OptionsStore::rewrite(const std::function<ojson(const ojson& old)>& make, QString* error) const {
    const OptionsRead r = read();
    // Only an I/O failure stops the save. Missing, ParseError and NotObject all hand make() the
    // empty object, so such a file is replaced by what the writer builds.
    if (r.status == OptionsRead::Status::IoError) {
        if (error) *error = r.error.isEmpty() ? QStringLiteral("파일을 읽을 수 없습니다") : r.error;
        return false;
    }
    return write_object(make(r.data), error);
}

bool OptionsStore::save_keys(const ojson& keys, QString* error) const {
    return rewrite(
        [&](const ojson& old) {
            ojson out = old;
            for (auto it = keys.begin(); it != keys.end(); ++it) out[it.key()] = *it;  // in place, or appended
            return out;
        },
        error);
}

QString save_failure_text(const QString& path, const QString& reason) {
    QString text = QStringLiteral("옵션 파일을 저장하지 못했습니다: %1").arg(path);
    // Without a reason the text is the single line naming the path.
    if (!reason.isEmpty()) text += QStringLiteral("\n") + reason;
    return text;
}

}  // namespace options
