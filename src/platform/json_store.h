// One helper for every per-user JSON file: read the whole file (the default on a missing
// or unreadable file), let the caller change its own keys, write it back atomically.
// An unreadable file is copied aside to "<name>.bak" before it is first overwritten, so
// nothing a teacher made is lost silently. A file nested deeper than json_bounds::kMaxDepth
// is unreadable (a parse error) like any other that is no JSON.
#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

using ojson = nlohmann::ordered_json;

struct JsonWriteOptions {
    int indent = 4;             // -1 writes one line
    bool ensure_ascii = false;  // true escapes non-ASCII as \uXXXX
    // The file is meant to hold one object: an existing file that parses but is no object
    // is copied aside as well, and a copy that fails stops the write.
    bool object_expected = false;
};

class JsonStore {
public:
    enum class ReadStatus { Ok, Missing, Unreadable };

    // A read that tells why it failed: the file could not be read (IoError: permissions, a
    // folder in its place, a disk error) or its bytes are no JSON (ParseError).
    enum class LoadStatus { Ok, Missing, IoError, ParseError };
    struct Loaded {
        LoadStatus status = LoadStatus::Missing;
        ojson value;    // the parsed JSON when Ok, else null
        QString error;  // the reason of a failure
    };

    explicit JsonStore(QString path);

    const QString& path() const { return path_; }

    Loaded load() const;

    // The file's JSON, or `def` when the file is missing, cannot be read or does not parse
    // (both failures are Unreadable here).
    ojson read(const ojson& def = ojson::object(), ReadStatus* status = nullptr) const;

    // Writes the whole value atomically (atomic_file::write: on a failed write, a full disk
    // say, the old file stays as it was and the reason goes to `error`). An existing file
    // that does not parse is first copied to "<path>.bak".
    bool write(const ojson& value, const JsonWriteOptions& opts = {}, QString* error = nullptr) const;

    // Read-modify-write: reads the object (an empty object when missing, unreadable or not
    // an object), lets `change` edit it and writes it back.
    bool update(const std::function<void(ojson&)>& change, const JsonWriteOptions& opts = {},
                QString* error = nullptr) const;

    // The text a write would put in the file.
    static QByteArray dump(const ojson& value, const JsonWriteOptions& opts = {});

private:
    QString path_;
};
