// Workbooks for the benchmarks: a large teacher's project made of random Korean and English
// texts (the same seed gives the same file).
#pragma once

#include <QDir>
#include <QString>
#include <functional>
#include <random>

namespace bench {

// The benchmark's own home: HOME set to a temporary folder kept for the process and the
// per-user state loaded there, so nothing of the user's is read or written. Called once the
// application object is made.
QDir private_home();

// A text of lo..hi characters of mixed Korean and English words.
QString passage_text(std::mt19937& rng, int lo = 300, int hi = 1000);

struct ProjectShape {
    int sheets = 43;  // 대기열 first, then result sheets
    int rows = 300;
    unsigned seed = 43;
    // the name of sheet s (0 is the first sheet; default: 대기열, 유형{s}_Normal)
    std::function<QString(int s)> sheet_name;
    // the id in column A of row r of sheet s (default: 23-{s}-고2-{r})
    std::function<QString(int s, int r)> id;
};

// Writes the workbook: every row holds its id in A and passage_text (300-1,000 characters)
// in B to E.
void write_project_workbook(const QString& path, const ProjectShape& shape = {});

}  // namespace bench
