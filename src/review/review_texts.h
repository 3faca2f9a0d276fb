// The texts the review window shows for a sheet: the guidance line under the boxes
// (출제창안내문) and the longer help of the "도움말" button (검토창help). Both come from
// one table (review_texts.cpp), written so that a reviewer can read it whole.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace review {

// The guidance line of a sheet, chosen by its exact name; a mock-exam sheet gets the
// mock text, any other sheet an empty line.
QString guidance_text(const QString& sheet);
// The mock-exam sheets' guidance line.
QString mock_guidance_text();

// The help of a key (the sheet name, or on a mock-exam sheet type + "_" + level);
// none when the key has no help.
std::optional<QString> help_text(const QString& key);
// The key help uses for the shown row.
QString help_key(const QString& type_field, const QString& 유형_part, const QString& 난이도_part);

// The keys of each table, in table order (56 and 50).
QStringList guidance_keys();
QStringList help_keys();

// Shown when a key has no help (box "경고").
inline const char* const kNoHelpText = "현재 유형은 도움말이 없습니다.";

}  // namespace review
