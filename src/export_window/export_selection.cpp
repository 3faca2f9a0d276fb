#include "export_window/export_selection.h"

#include <algorithm>

#include "core/type_tables.h"

namespace export_window {

namespace {
QStringList sheets_of_kind(const QStringList& names, const QString& prefix) {
    QStringList others;
    bool bare = false;
    for (const QString& n : names) {
        if (n == prefix) bare = true;
        else if (n.startsWith(prefix)) others << n;
    }
    std::sort(others.begin(), others.end());
    if (bare) others.prepend(prefix);
    return others;
}
}  // namespace

DynamicRows get_dynamic_rows_and_levels(const QStringList& sheet_names) {
    QStringList names = sheet_names;
    names.removeAll(QStringLiteral("대기열"));
    DynamicRows out;
    out.copyquestion_rows = sheets_of_kind(names, QStringLiteral("동형문제"));
    out.mock_test_rows = sheets_of_kind(names, QStringLiteral("실전모의고사"));
    out.past_test_rows = sheets_of_kind(names, QStringLiteral("기출문제세트"));
    for (const QString& row : tables::DEFAULT_ROWS_ORDER) {
        if (row == QStringLiteral("동형문제") || row == QStringLiteral("실전모의고사") ||
            row == QStringLiteral("기출문제세트"))
            continue;
        QStringList levels;
        for (const char* level : {"Normal", "Hard"})
            if (names.contains(row + QLatin1Char('_') + QLatin1String(level))) levels << QLatin1String(level);
        if (levels.isEmpty() && !names.contains(row)) continue;
        out.type_rows << row;
        out.levels[row] = levels;
    }
    return out;
}

}  // namespace export_window
