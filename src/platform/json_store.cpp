/*
 * Keeps one JSON value per file path. load reads the file and classifies the result, read folds
 * that into a value or a default, and write and update replace the file through atomic_file.
 * Before replacing, write keeps a copy at "<path>.bak" of an existing file that reads but does not
 * parse, or that is not an object when the options ask for one.
 */
#include "platform/json_store.h"

#include "platform/atomic_file.h"
#include "platform/json_bounds.h"

#include <QFile>
#include <QFileInfo>

JsonStore::JsonStore(QString path) : path_(std::move(path)) {}

namespace {
// Any std::exception from the bounded parse, the depth cap included, returns false, so write
// treats a too-deep file like a corrupt one.
bool parse(const QByteArray& bytes, ojson& out) {
    try {
        out = json_bounds::parse<ojson>(std::string_view(bytes.constData(), bytes.size()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

JsonStore::Loaded JsonStore::load() const {
    Loaded out;
    const QFileInfo info(path_);
    // A dangling symlink fails exists() but passes isSymLink(), so it goes on to open and reports
    // IoError rather than Missing.
    if (!info.exists() && !info.isSymLink()) return out;  // Missing
    QFile f(path_);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        out.status = LoadStatus::IoError;
        out.error = info.isDir() ? QStringLiteral("Is a directory") : f.errorString();
        return out;
    }
    const QByteArray bytes = f.readAll();
    // The error state is checked after readAll, so a read that stopped partway is IoError, not a
    // parse of partial bytes.
    if (f.error() != QFileDevice::NoError) {
        out.status = LoadStatus::IoError;
        out.error = f.errorString();
        return out;
    }
    try {
        out.value = json_bounds::parse<ojson>(std::string_view(bytes.constData(), bytes.size()));
        out.status = LoadStatus::Ok;
    } catch (const std::exception& e) {
        out.status = LoadStatus::ParseError;
        out.error = QString::fromUtf8(e.what());
        // Keeps the value null, as Loaded promises for every status but Ok.
        out.value = nullptr;
    }
    return out;
}

ojson JsonStore::read(const ojson& def, ReadStatus* status) const {
    Loaded l = load();
    switch (l.status) {
    case LoadStatus::Ok:
        if (status) *status = ReadStatus::Ok;
        return std::move(l.value);
    case LoadStatus::Missing:
        if (status) *status = ReadStatus::Missing;
        return def;
    // IoError and ParseError both become Unreadable, and the caller gets `def`.
    default:
        if (status) *status = ReadStatus::Unreadable;
        return def;
    }
}

QByteArray JsonStore::dump(const ojson& value, const JsonWriteOptions& opts) {
    // With error_handler_t::replace, invalid UTF-8 in strings is written as U+FFFD instead of
    // throwing, so dump does not fail on bad bytes.
    std::string text = value.dump(opts.indent, ' ', opts.ensure_ascii, ojson::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

bool JsonStore::write(const ojson& value, const JsonWriteOptions& opts, QString* error) const {
    if (QFileInfo::exists(path_)) {
        bool ok = false;
        QByteArray old = atomic_file::read(path_, &ok);
        ojson parsed;
        // A copy is made only when the old bytes could be read. A file that atomic_file cannot
        // read is overwritten without a copy.
        const bool keep_aside = ok && (!parse(old, parsed) || (opts.object_expected && !parsed.is_object()));
        if (keep_aside) {
            // the copy is written as any state file is (a link at its name replaced)
            QString why;
            // A failed .bak copy stops the write only when object_expected is set. Otherwise the
            // write goes on and replaces the unparsable file.
            if (!atomic_file::write(path_ + QStringLiteral(".bak"), old, atomic_file::Readers::AsBefore, &why) && opts.object_expected) {
                if (error) *error = QStringLiteral("%1.bak: %2").arg(path_, why);
                return false;
            }
        }
    }
    return atomic_file::write(path_, dump(value, opts), atomic_file::Readers::AsBefore, error);
}

bool JsonStore::update(const std::function<void(ojson&)>& change, const JsonWriteOptions& opts,
                       QString* error) const {
    ojson value = read(ojson::object());
    // A parsed non-object, an array say, is replaced by an empty object so `change` always edits
    // an object. write then backs up the old file only if object_expected is set.
    if (!value.is_object()) value = ojson::object();
    change(value);
    return write(value, opts, error);
}
