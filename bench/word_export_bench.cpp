// The Word question document of a large export: 10 result sheets of 200 rows (random Korean
// and English texts of 300-1,000 characters in B to E) and a 5-row sheet for every other
// layout of the dispatch table (the golden rows of tests/fixtures/word_export), 200 ticked
// passages, written with the answer part and the quick-answer grids (no diagram, no
// picture). Beside it, as the scale reference, LibreOffice's headless conversion of the same
// .docx to PDF.
//
//   build/bin/word_export_bench --write-job DIR ROWS   writes the job (and its workbook) with
//                                                      ROWS passages for word_export_cli
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "bench_workbook.h"
#include "export_job.h"
#include "platform/log.h"
#include "platform/xlsx/workbook.h"

namespace {

QTemporaryDir& temp_dir() {
    static QTemporaryDir dir;
    return dir;
}

const QStringList& big_types() {
    static const QStringList t = {"빈칸추론", "주제", "제목", "요지", "추론", "추론불가", "내용종합", "어휘종합", "무관한문장", "밑줄의미"};
    return t;
}

QString id(int r) { return QStringLiteral("23-고2-%1").arg(r); }

// The job over a workbook written into `dir`: `rows` rows in each of the 10 large sheets,
// all of them ticked.
nlohmann::json make_job(const QString& dir, int rows) {
    {
        const QString book = QDir(dir).filePath(QStringLiteral("project.xlsx"));
        bench::ProjectShape shape;
        shape.sheets = 11;
        shape.rows = rows;
        shape.sheet_name = [](int s) { return s == 0 ? QStringLiteral("대기열") : big_types()[s - 1] + QStringLiteral("_Normal"); };
        shape.id = [](int, int r) { return id(r); };
        bench::write_project_workbook(book, shape);

        QFile f(QStringLiteral(TOLVEX_SOURCE_DIR "/tests/fixtures/word_export/layout_goldens.json"));
        f.open(QIODevice::ReadOnly);
        const nlohmann::json goldens = nlohmann::json::parse(f.readAll().toStdString());
        auto wb = xlsx::Workbook::open(book);
        nlohmann::json state = nlohmann::json::object(), order = nlohmann::json::array();
        for (const QString& t : big_types()) {
            state[(t + QStringLiteral("_Normal")).toStdString()] = true;
            order.push_back(t.toStdString());
        }
        for (const auto& c : goldens) {
            const QString sheet = QString::fromStdString(c["sheet"].get<std::string>());
            if (wb->has_sheet(sheet)) continue;
            xlsx::Sheet& s = wb->append_sheet(sheet);
            for (int r = 1; r <= 5; ++r) {
                s.set_text(r, 1, id(r));
                for (int col = 2; col <= 5; ++col)
                    s.set_text(r, col, QString::fromStdString(c["row"][col - 1].get<std::string>()));
            }
            state[sheet.toStdString()] = true;
            const QString row = sheet.left(sheet.indexOf(u'_'));
            if (!order.contains(row.toStdString())) order.push_back(row.toStdString());
        }
        wb->save();
        nlohmann::json ids = nlohmann::json::array();
        for (int r = 1; r <= rows; ++r) ids.push_back(id(r).toStdString());
        return nlohmann::json{{"workbook", book.toStdString()},
                              {"output", QDir(dir).filePath(QStringLiteral("questions.docx")).toStdString()},
                              {"ids", ids},
                              {"state", state},
                              {"rows_order", order},
                              {"base_path", TOLVEX_SOURCE_DIR},
                              {"options", {{"new_page_per_section", 1}}}};
    }
}

// The benchmark's job: 200 passages, the workbook written once.
const nlohmann::json& job() {
    static const nlohmann::json j = make_job(temp_dir().path(), 200);
    return j;
}

double g_export_ms = 0, g_soffice_ms = 0;

void BM_QuestionDocument(benchmark::State& state) {
    logging::get(QStringLiteral("app")).set_level(logging::Level::Critical);
    job();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const export_job::Outcome o = export_job::run(job());
        g_export_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!o.saved) state.SkipWithError("the export was abandoned");
    }
}

void BM_SofficeConvertsTheSameDocument(benchmark::State& state) {
    const QString docx = QString::fromStdString(job()["output"].get<std::string>());
    if (!QFile::exists(docx)) export_job::run(job());
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + temp_dir().filePath(QStringLiteral("lo-profile"));
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        QProcess p;
        p.start(QStringLiteral("soffice"), {profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                            QStringLiteral("--outdir"), temp_dir().filePath(QStringLiteral("pdf")), docx});
        if (!p.waitForFinished(45 * 60 * 1000) || p.exitCode() != 0) state.SkipWithError("soffice failed");
        g_soffice_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
}

BENCHMARK(BM_QuestionDocument)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SofficeConvertsTheSameDocument)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--write-job") == 0) {
        // for bench/compare.sh: the job of `ROWS` passages as word_export_cli reads it
        const QString dir = QString::fromLocal8Bit(argv[2]);
        QFile f(QDir(dir).filePath(QStringLiteral("job.json")));
        if (!f.open(QIODevice::WriteOnly)) return 2;
        f.write(QByteArray::fromStdString(make_job(dir, std::atoi(argv[3])).dump(2)));
        std::printf("%s\n", qPrintable(f.fileName()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("question document %.0f ms (goal: under 1000 ms), soffice PDF conversion of the same .docx %.0f ms, "
                "ratio %.2f\n",
                g_export_ms, g_soffice_ms, g_soffice_ms > 0 ? g_export_ms / g_soffice_ms : 0.0);
    benchmark::Shutdown();
    return 0;
}
