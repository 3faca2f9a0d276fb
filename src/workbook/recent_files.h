// Recent paths: the list behind "최근 파일" (recent_files.json, up to 10 paths, most recent
// first), and the folder and file name remembered for the two save dialogs
// (recent_excel_file.txt for a new workbook, recent_folder.txt for a Word export).
// UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace recent_files {

inline constexpr int kMaxRecentFiles = 10;

QString recent_files_json_path();
QString recent_excel_file_path();  // recent_excel_file.txt
QString recent_folder_path();      // recent_folder.txt

// The list from recent_files.json; empty when missing or unreadable.
QStringList load_recent_files();
// Writes the list (non-ASCII escaped as \u). Returns false on failure.
bool save_recent_files(const QStringList& files);
// The path moved to the front (an equal entry removed first), cut to 10. Pure.
QStringList with_added(QStringList files, const QString& path);
// The list with old_path replaced by new_path at its place, or new_path added at the front
// when old_path is not listed (rename_current_file). Pure.
QStringList with_renamed(QStringList files, const QString& old_path, const QString& new_path);

// (folder, file name); defaults: the home folder and "output.docx" / "worksheet.xlsx".
std::pair<QString, QString> get_most_recent_folder_and_file();
void set_most_recent_folder_and_file(const QString& folder, const QString& file_name);
std::pair<QString, QString> get_most_recent_excel_folder_and_file();
void set_most_recent_excel_folder_and_file(const QString& folder, const QString& file_name);

}  // namespace recent_files
