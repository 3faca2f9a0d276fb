/*
 * Locates, reads and writes two JSON files in the app folder: the presets object and the last
 * saved state. Each reader turns the store's load status into its own result and treats a missing
 * file as "no data" rather than as an error. restore_message then turns a last-state result into
 * the box to show. parse_question_count checks the text typed as a question count.
 */
#include "mocktest/composer_files.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

#include "core/app_state.h"
#include "platform/numbers.h"

namespace mocktest {

QString presets_file_path() { return state::app_file(QString::fromLatin1(PRESETS_FILE)); }
QString last_state_file_path() { return state::app_file(QString::fromLatin1(LAST_STATE_FILE)); }

PresetsLoad load_presets(const QString& path) {
    PresetsLoad out;
    const JsonStore::Loaded l = JsonStore(path).load();
    switch (l.status) {
    case JsonStore::LoadStatus::Missing:
        // A missing file is not an error: out is returned as constructed, with no error or reason
        // set here.
        return out;
    case JsonStore::LoadStatus::Ok:
        if (l.value.is_object()) {
            out.presets = l.value;
            return out;
        }
        out.error = true;
        out.reason = QStringLiteral("JSON 객체가 아닙니다");
        return out;
    // Parse and I/O failures alike carry the store's own message as the reason.
    default:
        out.error = true;
        out.reason = l.error;
        return out;
    }
}

bool save_presets_to_file(const QString& path, const ojson& presets, QString* error, QString* backed_up) {
    const JsonStore store(path);
    // The old file is loaded before the write, so afterwards the code can tell whether it was
    // unreadable.
    const JsonStore::Loaded before = store.load();
    const bool set_aside = before.status == JsonStore::LoadStatus::ParseError ||
                           (before.status == JsonStore::LoadStatus::Ok && !before.value.is_object());
    JsonWriteOptions opts;
    opts.indent = 4;
    opts.object_expected = true;  // an unreadable file is copied aside before it is replaced
    const bool ok = store.write(presets, opts, error);
    // Only a successful write over an unparsable or non-object file logs and reports the backup
    // path; otherwise *backed_up is left untouched.
    if (ok && set_aside) {
        const QString bak = path + QStringLiteral(".bak");
        state::log_unreadable_presets_kept(bak);
        if (backed_up) *backed_up = bak;
    }
    return ok;
}

bool save_last_state(const QString& path, const ojson& state) {
    JsonWriteOptions opts;
    opts.indent = 2;
    QString error;
    if (JsonStore(path).write(state, opts, &error)) return true;
    // A failure is printed to standard output and flushed, not shown to the user; the caller sees
    // only false.
    std::printf("Failed to save last mocktest state: %s\n", error.toUtf8().constData());
    std::fflush(stdout);
    return false;
}

LastStateRead read_last_state(const QString& path) {
    LastStateRead r;
    const JsonStore::Loaded l = JsonStore(path).load();
    switch (l.status) {
    case JsonStore::LoadStatus::Missing:
        r.status = LastStateRead::Status::Missing;
        return r;
    case JsonStore::LoadStatus::ParseError:
        r.status = LastStateRead::Status::Corrupt;
        return r;
    case JsonStore::LoadStatus::IoError:
        r.status = LastStateRead::Status::Failed;
        r.error = l.error;
        return r;
    case JsonStore::LoadStatus::Ok:
        break;
    }
    if (!l.value.is_object()) {
        r.status = LastStateRead::Status::Failed;
        r.error = QStringLiteral("JSON 객체가 아닙니다");
        return r;
    }
    const ojson& v = l.value;
    const auto rc = v.find("row_count");
    const auto rows = v.find("rows");
    int count = 0;
    // row_count must be a JSON integer that fits in an int: 3 is kept, but a string such as "3" or
    // a fraction such as 2.5 leaves count at 0.
    if (rc != v.end() && rc->is_number_integer()) count = numbers::narrowed<int>(rc->get<long long>()).value_or(0);
    // A count of zero or less, or rows missing or not an array, gives Empty rather than Failed.
    if (count <= 0 || rows == v.end() || !rows->is_array()) {
        r.status = LastStateRead::Status::Empty;
        return r;
    }
    r.status = LastStateRead::Status::Ok;
    r.state = v;
    r.row_count = count;
    return r;
}

std::optional<RestoreMessage> restore_message(const LastStateRead& read) {
    switch (read.status) {
    case LastStateRead::Status::Ok:
        return std::nullopt;
    case LastStateRead::Status::Missing:
        return RestoreMessage{QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("저장된 모의고사 설정이 없습니다.")};
    case LastStateRead::Status::Corrupt:
        return RestoreMessage{QStringLiteral("error"), QStringLiteral("오류"), QStringLiteral("저장된 설정 파일이 손상되었습니다.")};
    case LastStateRead::Status::Failed:
        return RestoreMessage{QStringLiteral("error"), QStringLiteral("오류"),
                              QStringLiteral("저장된 설정을 불러오는 중 오류 발생: %1").arg(read.error)};
    case LastStateRead::Status::Empty:
        return RestoreMessage{QStringLiteral("info"), QStringLiteral("알림"), QStringLiteral("저장된 모의고사 설정이 비어있습니다.")};
    }
    // Reached only for a status outside the listed enumerators.
    return std::nullopt;
}

std::optional<int> parse_question_count(const QString& text) {
    // Compiled once and never destroyed; it accepts only an optional sign followed by digits.
    static const auto& whole = *new QRegularExpression(QStringLiteral("^[+-]?\\d+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    // " 12 " gives 12 and "+3" gives 3; "1.5" fails the pattern, "0" and "-2" are below 1, and
    // digits too large for an int fail toInt.
    if (!ok || n < 1) return std::nullopt;
    return n;
}

}  // namespace mocktest
