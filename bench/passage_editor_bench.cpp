// The passage editor's classification and check on a pasted exam paper of 45 items (about
// 2,000 lines and 60,000 words) in each mode, and the filling of the preview table with 500
// rows. Each reports its mean time and `aim_ratio`: that time over the aim (classification
// with its check 50 ms, filling 200 ms); under 1 meets the aim.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "passage_editor/editor_host.h"
#include "passage_editor/editor_window.h"
#include "passage_editor/passage_classification.h"
#include "core/app_state.h"
#include "support_ui/editor_parts.h"

namespace {

using namespace passage_editor;

// 45 items: a number line, a Korean question line, passage lines of 34 words, five choices.
QString exam_paper() {
    QStringList lines;
    int word = 0;
    auto sentence = [&](int n) {
        QStringList w;
        // The word counter runs across the whole paper and wraps modulo 997, so words repeat as in
        // prose: word1 to word996, then word0, word1 again.
        for (int i = 0; i < n; ++i) w << QStringLiteral("word%1").arg(++word % 997);
        return w.join(u' ') + u'.';
    };
    // Items are numbered 18 to 62. Each gives 2 + 37 + 5 = 44 lines, so 1,980 lines in all, and
    // 45×37×34 + 45×5×10 = 58,860 words before the number and question lines.
    for (int item = 18; item < 18 + 45; ++item) {
        lines << QStringLiteral("%1번").arg(item);
        lines << QStringLiteral("다음 글의 주제로 가장 적절한 것은?");
        for (int p = 0; p < 37; ++p) lines << sentence(34);
        // mid(c, 1) takes the c-th circled digit as the choice's marker.
        for (int c = 0; c < 5; ++c) lines << QStringLiteral("①②③④⑤").mid(c, 1) + u' ' + sentence(10);
    }
    return lines.join(u'\n');
}

void BM_ClassifyAndCheck(benchmark::State& state) {
    // Static, so the paper is built once and shared by the three mode runs, outside any timing.
    static const QString paper = exam_paper();
    ClassifyOptions o;
    // The mode comes from the benchmark's argument: 1, 2 or 3, as registered below.
    o.mode = static_cast<int>(state.range(0));
    o.drop_korean = true;
    double seconds = 0;
    size_t rows = 0;
    // Timing with steady_clock by hand keeps aim_ratio to classification plus the row check; rows
    // keeps the last iteration's count.
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const ClassifyResult r = classify_passages(paper, o);
        int errors = 0;
        for (const PreviewRow& row : r.rows) errors += row_has_error(row.id, row.text);
        // Keeps the summed check results alive, so the row_has_error calls are not optimised away.
        benchmark::DoNotOptimize(errors);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rows = r.rows.size();
    }
    // For example, 10 iterations totalling 0.4 s give 40 ms, and an aim_ratio of 0.8.
    const double mean_ms = seconds * 1000.0 / double(state.iterations());
    // The paper has no trailing newline, so the line count is newlines + 1, here 1,980.
    state.counters["lines"] = double(paper.count(u'\n') + 1);
    state.counters["words"] = double(count_words(paper));
    state.counters["rows"] = double(rows);
    state.counters["aim_ratio"] = mean_ms / 50.0;
}
BENCHMARK(BM_ClassifyAndCheck)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Each override does nothing or returns an empty value or false, so the editor runs with no main
// window behind it.
class NullHost : public EditorHost {
public:
    QWidget* main_frame() const override { return nullptr; }
    std::vector<QStringList> main_table_rows() const override { return {}; }
    void set_main_table_rows(const std::vector<QStringList>&) override {}
    void restripe_main_table() override {}
    void new_새파일저장묻기() override {}
    void update_sheet_selector(const QString&) override {}
    void load_excel_into_treeview(const QString&, const QString&) override {}
    SaveResult save_treeview_to_excel(const QString&, const QString&) override { return {}; }
    void note_saved(const QString&, const file_version::Written&) override {}
    QString workbook_path_at_opening() const override { return {}; }
    QString get_current_excel_file() const override { return {}; }
    bool get_current_file_saved() const override { return false; }
    QString username() const override { return {}; }
    void add_to_recent_files(const QString&) override {}
    void update_run_button_state() override {}
    void rebind_all_menubutton_tooltips() override {}
    void update_filepath_label() override {}
    void clear_editor_slot() override {}
    void show_box(const QString&, const QString&, const QString&) override {}
};

void BM_Fill500Rows(benchmark::State& state) {
    NullHost host;
    auto* editor = new EditorApp(host);
    // The window is shown and its events drained before timing, so the loop measures only the fill
    // and its layout.
    editor->show();
    QApplication::processEvents();
    std::vector<PreviewRow> rows;
    for (int i = 1; i <= 500; ++i) {
        QStringList w;
        for (int k = 0; k < 120; ++k) w << QStringLiteral("w%1").arg(k);
        rows.push_back({QStringLiteral("%1번").arg(i), w.join(u' ') + u'.'});
    }
    // testing_support::parts reaches the editor's preview table directly.
    PreviewTable& preview = testing_support::parts(editor).preview;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        preview.fill(rows);
        // Draining events inside the timed span counts layout and painting in the figure.
        QApplication::processEvents();  // the table laid out and painted
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // For example, a mean of 150 ms over the 200 ms aim gives 0.75.
    state.counters["aim_ratio"] = seconds * 1000.0 / double(state.iterations()) / 200.0;
    delete editor;
}
BENCHMARK(BM_Fill500Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a display the offscreen platform is used; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // HOME points at a temporary directory, so state::load below works there; QTemporaryDir
    // removes it when main returns.
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // This runs after QApplication is made and after HOME is set, so it reads the temporary home.
    state::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
