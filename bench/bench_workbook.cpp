/*
 * Builds the benchmarks' workbooks and their private home. private_home points HOME at a temporary
 * folder and loads the per-user state from it. write_project_workbook fills each sheet row by row,
 * with an id in column A and random passages in columns B to E, all drawn from one seeded
 * generator, then saves the file.
 */
#include "bench_workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "core/app_state.h"
#include "platform/xlsx/workbook.h"

namespace bench {

QDir private_home() {
    // Being static, the folder lives until the process ends, so every call returns the same
    // folder, but HOME is set and the state loaded again on each call.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    state::load(QCoreApplication::applicationDirPath());
    return QDir(home.path());
}

QString passage_text(std::mt19937& rng, int lo, int hi) {
    static const QStringList words = {QStringLiteral("학생들은"), QStringLiteral("지문을"), QStringLiteral("읽고"),
                                      QStringLiteral("문제를"), QStringLiteral("풉니다"), QStringLiteral("the"),
                                      QStringLiteral("passage"), QStringLiteral("explains"), QStringLiteral("why"),
                                      QStringLiteral("language"), QStringLiteral("learners"), QStringLiteral("remember")};
    std::uniform_int_distribution<int> len(lo, hi), pick(0, static_cast<int>(words.size()) - 1);
    const int target = len(rng);
    QString s;
    while (s.size() < target) s += words[pick(rng)] + u' ';
    s.truncate(target);
    return s;
}

void write_project_workbook(const QString& path, const ProjectShape& shape) {
    // Texts are drawn in sheet, then row, then column order from this one generator, so equal
    // seeds and shapes give equal files.
    std::mt19937 rng(shape.seed);
    auto name_of = [&](int s) {
        if (shape.sheet_name) return shape.sheet_name(s);
        return s == 0 ? QStringLiteral("대기열") : QStringLiteral("유형%1_Normal").arg(s);
    };
    auto id_of = [&](int s, int r) {
        if (shape.id) return shape.id(s, r);
        return QStringLiteral("23-%1-고2-%2").arg(s).arg(r);
    };
    auto wb = xlsx::Workbook::create(name_of(0));
    for (int s = 0; s < shape.sheets; ++s) {
        // create already made sheet 0, so it is fetched instead of appended; the other sheets are
        // appended.
        xlsx::Sheet& sheet = s == 0 ? wb->sheet(name_of(0)) : wb->append_sheet(name_of(s));
        for (int r = 1; r <= shape.rows; ++r) {
            sheet.set_text(r, 1, id_of(s, r));
            for (int c = 2; c <= 5; ++c) sheet.set_text(r, c, passage_text(rng));
        }
    }
    wb->save_as(path);
}

}  // namespace bench
