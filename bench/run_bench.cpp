// One run of 300 passages of one type against the stand-in server answering at once, on a
// workbook that already holds 42 result sheets of 300 rows (about 30 MB of text): the time
// per passage spent in our own code (request, parsing, writing the row, saving, backing
// up), beside a plain copy of the workbook (the floor the per-result save and backup pay).
// Then a 20-question automatic mock exam on the same 43-sheet workbook, by the batch road
// (size 5) and by the individual road: the time per row in our code (assembly, requests,
// parsing, writing, saving), the local server's answers taken off.
//
//   build/bin/run_bench              (needs build/bin/standin_server beside it)
//   build/bin/run_bench --run-only   the 300-passage run alone
//
// The last line is for bench/compare.sh: "own_ms <median> own_mean_ms <mean> server_ms
// <median> copy_ms <median>" (own: a passage's time between two written rows less its
// server answer; mean: the whole run, its opening and closing included, less every answer).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>
#include <random>
#include <vector>

#include "bench_workbook.h"
#include "generation/generation_client.h"
#include "generation/nlp_utils.h"
#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "generation/run_effects.h"
#include "generation/run_services.h"
#include "generation/tts_audio.h"
#include "platform/atomic_file.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "core/app_state.h"
#include "core/type_tables.h"
#include "mocktest/mocktest_generation.h"
#include "assembly/program_assembly_frame.h"
#include "platform/program_end.h"

namespace {

struct NullView : RunView {
    void set_stop_button(StopButtonState) override {}
    void show_progress(const ProgressDisplay&) override {}
    void update_run_button_state() override {}
    void reload_table_from_file() override {}
    bool save_shown_sheet() override { return true; }
    void show_error(const QString&, const QString&) override {}
    bool ask_yes_no_warning(const QString&, const QString&) override { return true; }
    QString workbook_path() const override { return {}; }
};

struct NullEffects : RunEffects {
    void show_box(const QString&, const QString&, const QString&) override {}
    void reload_table(const QString&) override {}
    void show_sheet(const QString&) override {}
    void refresh_sheet_selector() override {}
    void workbook_saved(const QString&, const file_version::Written&) override {}
    void close_make_questions_window() override {}
    tts::FileExistsAnswer ask_file_exists(const QString&) override { return {}; }
};

// The stand-in's demo account, with no window.
struct DemoSession : generation::ClientHost {
    generation::SessionSnapshot session() override { return {"demo", "tok", {"subscriber"}}; }
    bool silent_relogin() override { return false; }
    void show_warning(const QString&, const QString&) override {}
    void end_busy_widgets() override {}
};

// The run's services over a client of the stand-in; the time each request waits for the
// server is measured apart (server_ms), to be taken off.
struct BenchServices : RunServices {
    explicit BenchServices(generation::GenerationClient& c) : client(c) {}
    generation::GenerationClient& client;
    BatchProcessor* processor = nullptr;
    std::vector<double> server_ms;
    speech::SpeechClientSlot slot;

    template <class F>
    auto timed(F&& request) {
        QElapsedTimer t;
        t.start();
        auto r = request();
        server_ms.push_back(t.nsecsElapsed() / 1e6);
        return r;
    }
    double server_total() const { return std::accumulate(server_ms.begin(), server_ms.end(), 0.0); }

    FetchOutcome fetch_result(const generation::PassageRequest& r) override {
        return timed([&] { return client.fetch_result(r); });
    }
    void reset_session() override { client.reset_session(); }
    BatchPostOutcome post_batch(const ojson& body, const QString& token) override {
        return timed([&] { return post_batch_request(body, token); });
    }
    generation::SessionSnapshot session() override { return client.session(); }
    bool silent_relogin() override { return false; }
    BatchProcessor* batch_processor() override { return processor; }
    void apply_dynamic_batch_size(int size) override {
        if (processor) processor->set_batch_size(size);
    }
    int batch_min_size() override { return 1; }
    speech::SpeechClientSlot& speech() override { return slot; }
    void process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& run) override {
        mocktest::process_excel_실모(book, 수동flag, run);
    }
};


}  // namespace

int main(int argc, char** argv) {
    // the process's one end, the program's list, made first as the program's main makes it
    ProgramEnd end;
    add_program_end_steps(end);
    QCoreApplication app(argc, argv);
    const QDir home = bench::private_home();
    set_ui_poster(std::make_shared<ImmediateUiPoster>());
    nlp_utils::load_nlp_or_exit();

    const int passages = 300;
    std::mt19937 rng(7);
    const QString path = home.filePath("big_project.xlsx");
    {
        auto wb = xlsx::Workbook::create("대기열");
        for (int r = 1; r <= passages; ++r) {
            wb->sheet("대기열").set_text(r, 1, QStringLiteral("23-%1").arg(r));
            wb->sheet("대기열").set_text(r, 2, bench::passage_text(rng, 600, 1000));
        }
        int made = 0;
        for (const QString& kind : tables::DEFAULT_ROWS_ORDER) {
            if (made == 42) break;
            if (kind == "주제") continue;  // the run's own type starts empty
            xlsx::Sheet& s = wb->append_sheet(kind + "_Normal");
            for (int r = 1; r <= 300; ++r) {
                s.set_text(r, 1, QStringLiteral("23-%1").arg(r));
                for (int c = 2; c <= 5; ++c) s.set_text(r, c, bench::passage_text(rng, 300, 1000));
            }
            ++made;
        }
        wb->save_as(path);
    }
    std::printf("workbook: %.1f MB on disk\n", QFile(path).size() / 1e6);
    const bool run_only = argc > 1 && std::strcmp(argv[1], "--run-only") == 0;

    // the plain copy floor: the workbook copied in the kernel over an earlier copy, as every
    // save replaces the file
    double copy_median = 0;
    {
        std::vector<double> copies;
        const QString copy = home.filePath("copy.xlsx");
        atomic_file::copy_file(path, copy);
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer t;
            t.start();
            atomic_file::copy_file(path, copy);
            copies.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(copies.begin(), copies.end());
        copy_median = copies[copies.size() / 2];
        std::printf("plain file copy: median %.1f ms\n", copy_median);
    }

    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QDir(QCoreApplication::applicationDirPath()).filePath("standin_server"), {"--port", "0", "--quiet"});
    server.waitForStarted();
    QString url;
    for (int i = 0; i < 50 && url.isEmpty(); ++i) {
        server.waitForReadyRead(100);
        const QString out = QString::fromUtf8(server.readAll());
        const qsizetype at = out.indexOf("http://127.0.0.1:");
        if (at >= 0) url = out.mid(at).section(QRegularExpression("\\s"), 0, 0);
    }
    if (url.isEmpty()) {
        std::printf("the stand-in server did not start\n");
        return 1;
    }
    qputenv("TOLVEX_BASE_URL", url.toUtf8());

    generation::GenerationClient client(std::make_shared<DemoSession>());
    BenchServices services(client);
    NullEffects window;

    std::mutex m;
    std::vector<qint64> stamps;
    QElapsedTimer clock;
    clock.start();
    bool main_run = true;  // the mock exams after it are timed on their own
    state::app_logger().add_sink([&](const logging::Record& r) {
        if (main_run && r.message == "완료!") {
            std::lock_guard lock(m);
            stamps.push_back(clock.nsecsElapsed());
        }
    });
    // time in the server's answer is measured apart and taken off
    std::vector<double>& server_ms = services.server_ms;

    RunSelection sel = ojson::object();
    ojson ids = ojson::array();
    for (int r = 1; r <= passages; ++r) ids.push_back(QStringLiteral("23-%1").arg(r).toStdString());
    sel["지문번호모음_문제출제"] = ids;
    LiveSelection live;
    live.문제checked_var = true;
    live.문제checkbox_vars = {{"주제_Normal", true}};
    NullView view;
    RunControl control(&view, {});
    RunDriver driver(control, std::make_shared<RunToken>(), services, window, sel, live);
    QElapsedTimer total;
    total.start();
    driver.process_excel_기본(path, false);
    const double total_ms = total.nsecsElapsed() / 1e6;
    main_run = false;

    // the mock exams: 20 questions of four types over 20 passages, three runs of each road
    auto mock_road = [&](bool batch) {
        std::vector<double> per_row;
        for (int round = 0; round < 3; ++round) {
            BatchProcessor bp(5);
            BenchServices ms(client);
            ms.processor = batch ? &bp : nullptr;
            RunSelection msel = ojson::object();
            ojson mids = ojson::array();
            for (int r = 1; r <= 20; ++r) mids.push_back(QStringLiteral("23-%1").arg(r).toStdString());
            msel["entered_titles"] = mids;
            msel["총문항수"] = 20;
            msel["실모entry_vars"] = {{"빈칸추론", "5"}, {"순서", "5"}, {"삽입", "5"}, {"주제", "5"}};
            msel["실모checkbox_vars"] = ojson::object();
            LiveSelection mlive;
            mlive.실모checked_var = true;
            RunDriver md(control, std::make_shared<RunToken>(), ms, window, msel, mlive);
            QElapsedTimer t;
            t.start();
            md.process_excel_기본(path, false);
            per_row.push_back((t.nsecsElapsed() / 1e6 - ms.server_total()) / 20);
        }
        std::sort(per_row.begin(), per_row.end());
        return per_row[per_row.size() / 2];
    };
    const std::vector<double> server_in_order = server_ms;
    const double mock_batch = run_only ? 0 : mock_road(true);
    const double mock_single = run_only ? 0 : mock_road(false);
    server.terminate();
    server.waitForFinished(2000);

    std::vector<double> per;
    for (size_t i = 1; i < stamps.size(); ++i) per.push_back((stamps[i] - stamps[i - 1]) / 1e6);
    std::sort(per.begin(), per.end());
    std::sort(server_ms.begin(), server_ms.end());
    const double med_server = server_ms.empty() ? 0 : server_ms[server_ms.size() / 2];
    std::printf("passages written: %zu, whole run %.1f s\n", stamps.size(), total_ms / 1000);
    if (!per.empty())
        std::printf("per passage: median %.1f ms (p90 %.1f ms), of which the local server's answer median %.1f ms\n",
                    per[per.size() / 2], per[per.size() * 9 / 10], med_server);
    std::printf("final workbook: %.1f MB\n", QFile(path).size() / 1e6);
    if (!run_only)
        std::printf("mock exam, 20 questions: per row in our code, median of 3: batch road (size 5) %.1f ms, "
                    "individual road %.1f ms\n",
                    mock_batch, mock_single);
    // a passage's own time: from the row before to its row, less its answer (one request each)
    std::vector<double> own;
    for (size_t i = 1; i < stamps.size() && i < server_in_order.size(); ++i)
        own.push_back((stamps[i] - stamps[i - 1]) / 1e6 - server_in_order[i]);
    std::sort(own.begin(), own.end());
    double server_total = 0;
    for (double s : server_in_order) server_total += s;
    std::printf("own_ms %.2f own_mean_ms %.2f server_ms %.2f copy_ms %.2f\n", own.empty() ? 0 : own[own.size() / 2],
                stamps.empty() ? 0 : (total_ms - server_total) / double(stamps.size()), med_server, copy_median);
    return 0;
}
