#include "platform/json_store.h"

#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

JsonStore::JsonStore(QString path) : path_(std::move(path)) {}

namespace {
bool parse(const QByteArray& bytes, ojson& out) {
    try {
        out = ojson::parse(bytes.constData(), bytes.constData() + bytes.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

ojson JsonStore::read(const ojson& def, ReadStatus* status) const {
    if (!QFileInfo::exists(path_)) {
        if (status) *status = ReadStatus::Missing;
        return def;
    }
    bool ok = false;
    QByteArray bytes = atomic_file::read(path_, &ok);
    ojson value;
    if (!ok || !parse(bytes, value)) {
        if (status) *status = ReadStatus::Unreadable;
        return def;
    }
    if (status) *status = ReadStatus::Ok;
    return value;
}

QByteArray JsonStore::dump(const ojson& value, const JsonWriteOptions& opts) {
    std::string text = value.dump(opts.indent, ' ', opts.ensure_ascii, ojson::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

bool JsonStore::write(const ojson& value, const JsonWriteOptions& opts, QString* error) const {
    if (QFileInfo::exists(path_)) {
        bool ok = false;
        QByteArray old = atomic_file::read(path_, &ok);
        ojson parsed;
        if (ok && !parse(old, parsed)) {
            const QString bak = path_ + QStringLiteral(".bak");
            QFile::remove(bak);
            QFile::copy(path_, bak);
        }
    }
    return atomic_file::write(path_, dump(value, opts), false, error);
}

bool JsonStore::update(const std::function<void(ojson&)>& change, const JsonWriteOptions& opts,
                       QString* error) const {
    ojson value = read(ojson::object());
    if (!value.is_object()) value = ojson::object();
    change(value);
    return write(value, opts, error);
}
