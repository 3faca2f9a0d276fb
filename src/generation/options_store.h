// The one road by which the options files (make_questions_options.json and the mock-exam
// composer's manual_mocktest_options.json, one flat object each) are written: the option
// dialogs, the options dashboard and the start-up migration all save through here.
//
// Rules of every save: the whole object is read first and every key the writer does not
// own stays as it was. A file that exists but cannot be read (an I/O failure) is never
// written: the save fails with the reason, so nothing of the other types is lost. A file
// that reads but is no JSON object is copied aside to "<name>.bak" and then replaced. The
// folder is created when missing; the write is atomic (UTF-8, non-ASCII kept, indent 4).
#pragma once

#include <QString>
#include <functional>

#include "platform/json_store.h"

namespace options {

struct OptionsRead {
    enum class Status { Ok, Missing, IoError, ParseError, NotObject };
    Status status = Status::Missing;
    ojson data = ojson::object();  // the file's object; empty unless Ok
    QString error;                 // the reason of an IoError or ParseError
    bool ok() const { return status == Status::Ok; }
};

class OptionsStore {
public:
    // How the file is read; tests give a reader that fails.
    using Reader = std::function<JsonStore::Loaded(const QString& path)>;

    // `path` empty: the global options file.
    explicit OptionsStore(QString path = {}, Reader reader = {});

    const QString& path() const { return path_; }

    OptionsRead read() const;

    // Sets `keys` (an object, in the writer's key order): keys already in the file keep
    // their places, missing ones are appended in the order of `keys`, every other key stays.
    // False with the reason when the file could not be read (nothing written) or written.
    bool save_keys(const ojson& keys, QString* error = nullptr) const;

    // Replaces the whole object by `make(old)` (old: the file's object, empty when missing
    // or unparsable). Same failures as save_keys.
    bool rewrite(const std::function<ojson(const ojson& old)>& make, QString* error = nullptr) const;

    // Writes `object` as the whole file (folder created, an unparsable file kept aside).
    bool write_object(const ojson& object, QString* error = nullptr) const;

private:
    QString path_;
    Reader reader_;
};

// The text of a failed save for the teacher: "옵션 파일을 저장하지 못했습니다: {path}", a line
// break and the reason.
QString save_failure_text(const QString& path, const QString& reason);

}  // namespace options
