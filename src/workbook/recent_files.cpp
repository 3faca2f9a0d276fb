/*
 * Keeps the recent-file list in recent_files.json through JsonStore, and the two remembered
 * (folder, file name) pairs in plain text files in the app's folder, the folder on the first line
 * and the name on the second. with_added and with_renamed only build a new list; nothing is stored
 * until the caller passes it to save_recent_files. Reading a pair falls back to the home folder
 * and a default name whenever the file is absent, unreadable, too short or names a folder that no
 * longer exists.
 */
#include "workbook/recent_files.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "platform/atomic_file.h"
#include "platform/json_store.h"
#include "core/app_state.h"

namespace recent_files {

namespace {

QString home() {
    // An unset or empty HOME falls through to QDir::homePath.
    QString h = qEnvironmentVariable("HOME");
    return h.isEmpty() ? QDir::homePath() : h;
}

std::pair<QString, QString> read_pair(const QString& path, const QString& default_name) {
    const std::pair<QString, QString> fallback{home(), default_name};
    if (!QFileInfo::exists(path)) return fallback;
    bool ok = false;
    QByteArray bytes = atomic_file::read(path, &ok);
    if (!ok) {
        std::printf("Could not read %s\n", qPrintable(path));
        return fallback;
    }
    // Trimmed before splitting, so a final line feed adds no empty line; lines after the second
    // are ignored.
    const QStringList lines = QString::fromUtf8(bytes).trimmed().split(u'\n');
    // A one-line file, or a folder since deleted or replaced by a file, gives the fallback, so a
    // missing folder is never handed back.
    if (lines.size() >= 2 && QFileInfo(lines[0]).isDir()) return {lines[0], lines[1]};
    return fallback;
}

void write_pair(const QString& path, const QString& folder, const QString& file_name) {
    QString error;
    // A failed write is only printed; callers get no result.
    if (!atomic_file::write(path, (folder + u'\n' + file_name).toUtf8(), atomic_file::Readers::AsBefore, &error))
        std::printf("Could not write %s: %s\n", qPrintable(path), qPrintable(error));
}

}  // namespace

QString recent_files_json_path() { return state::app_file(QStringLiteral("recent_files.json")); }
QString recent_excel_file_path() { return state::app_file(QStringLiteral("recent_excel_file.txt")); }
QString recent_folder_path() { return state::app_file(QStringLiteral("recent_folder.txt")); }

QStringList load_recent_files() {
    // A missing file reads as an empty array; a non-array value or any non-string entry is
    // dropped.
    ojson value = JsonStore(recent_files_json_path()).read(ojson::array());
    QStringList out;
    if (!value.is_array()) return out;
    for (const auto& v : value)
        if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

bool save_recent_files(const QStringList& files) {
    ojson list = ojson::array();
    for (const QString& f : files) list.push_back(f.toStdString());
    QString error;
    if (JsonStore(recent_files_json_path()).write(list, JsonWriteOptions{-1, true}, &error)) return true;
    state::app_logger().error(QStringLiteral("recent_files.json 저장 실패: ") + error);
    return false;
}

// Example: ["a","b","c"] with "b" gives ["b","a","c"]; an eleventh path pushes the oldest off the
// end.
QStringList with_added(QStringList files, const QString& path) {
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles) files.removeLast();
    return files;
}

QStringList with_renamed(QStringList files, const QString& old_path, const QString& new_path) {
    qsizetype i = files.indexOf(old_path);
    // Going through with_added also removes any entry already equal to new_path before putting it
    // first.
    if (i < 0) return with_added(std::move(files), new_path);
    // Kept in place, so the list's order is unchanged; an entry elsewhere that already equals
    // new_path stays too.
    files[i] = new_path;
    return files;
}

std::pair<QString, QString> get_most_recent_folder_and_file() {
    return read_pair(recent_folder_path(), QStringLiteral("output.docx"));
}
void set_most_recent_folder_and_file(const QString& folder, const QString& file_name) {
    write_pair(recent_folder_path(), folder, file_name);
}
std::pair<QString, QString> get_most_recent_excel_folder_and_file() {
    return read_pair(recent_excel_file_path(), QStringLiteral("worksheet.xlsx"));
}
void set_most_recent_excel_folder_and_file(const QString& folder, const QString& file_name) {
    write_pair(recent_excel_file_path(), folder, file_name);
}

}  // namespace recent_files
