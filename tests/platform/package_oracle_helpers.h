// Independent readers of the packages we write (Debian's python3 zipfile and openpyxl,
// unzip, LibreOffice headless), shared by the package and workbook tests.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace package_oracle {

// Every entry of a zip as Python's zipfile reads it (after its own integrity test):
// {"name": {"text": …, "raw": sha1 of its local header and stored bytes, "method": n}}.
nlohmann::json zip_view(const QString& path);
// Every cell's value of every sheet as openpyxl reads it: {"sheet": {"A1": "text", …}}.
nlohmann::json openpyxl_cells(const QString& path);
// `unzip -t` passes.
bool unzip_test(const QString& path);
// Runs LibreOffice headless with a user profile of its own: converts `input` into `out_dir`
// with the filter ("pdf", "docx", "csv:…"). Fails the test when soffice is missing (setup
// installs it) or the conversion fails; returns whether it succeeded.
bool soffice_convert(const QString& input, const QString& out_dir, const QString& filter);
// The same for several files in one run of LibreOffice (one profile to make, not one a file).
bool soffice_convert(const QStringList& inputs, const QString& out_dir, const QString& filter);
// LibreOffice's CSV of every sheet ({"sheet name": "csv text"}); fails the test when
// soffice is missing (setup installs it) or the conversion fails.
nlohmann::json libreoffice_csv(const QString& path);

}  // namespace package_oracle
