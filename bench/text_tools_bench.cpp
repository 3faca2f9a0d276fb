// The text tools of the passage editor's tab "고급 편집기" on a paste of 45 solved items
// (about 200 KB): the deleter with every filter on, sentence splitting and joining, the word
// list split and the answer filling; and the scramble of 500 lines with the real English
// pipeline. Each reports its mean time and `aim_ratio`: that time over the aim (100 ms,
// scramble 300 ms); under 1 meets the aim.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "passage_editor/text_tools.h"
#include "platform/nlp/nlp.h"

namespace {

using namespace passage_editor;

QString sentence(int& word, int n) {
    QStringList w;
    for (int i = 0; i < n; ++i) w << QStringLiteral("word%1").arg(++word % 997);
    w[0][0] = u'W';
    return w.join(u' ') + u'.';
}

// 45 solved blank items: title, instruction, 30 passage lines with a blank, marked choices, answer.
QString solved_paper() {
    QStringList lines;
    int word = 0;
    for (int item = 18; item < 18 + 45; ++item) {
        lines << QStringLiteral("Q%1").arg(item);
        lines << QStringLiteral("다음 빈칸에 들어갈 말로 가장 적절한 것은? [3점]");
        for (int p = 0; p < 30; ++p) lines << sentence(word, 20);
        lines << QStringLiteral("It was a(n) ____ day, Mr. Kim said.");
        for (int c = 0; c < 5; ++c) lines << QStringLiteral("①②③④⑤").mid(c, 1) + QStringLiteral(" choice%1").arg(c);
        lines << QStringLiteral("정답 3");
    }
    return lines.join(u'\n');
}

template <class F>
void timed(benchmark::State& state, double aim_ms, F&& run) {
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["aim_ratio"] = seconds * 1000.0 / double(state.iterations()) / aim_ms;
}

void BM_Deleter(benchmark::State& state) {
    static const QString paper = solved_paper();
    DeleteOptions o;
    o.double_blanks = o.blank_lines = o.trim = o.korean = o.english = o.numbering = o.strings = o.word_count =
        o.instructions = true;
    o.upper = false;
    o.kinds.fill(true);
    o.numbering_method = 1;
    o.strings_box = QStringLiteral("정답\nchoice");
    o.exception_box = QStringLiteral("Q");
    state.counters["kB"] = paper.toUtf8().size() / 1024.0;
    timed(state, 100, [&] { return delete_filtered(paper, o); });
}
BENCHMARK(BM_Deleter)->Unit(benchmark::kMillisecond);

void BM_SplitSentences(benchmark::State& state) {
    static const QString paper = solved_paper();
    timed(state, 100, [&] { return split_sentences(paper); });
}
BENCHMARK(BM_SplitSentences)->Unit(benchmark::kMillisecond);

void BM_JoinSentences(benchmark::State& state) {
    static const QString paper = solved_paper();
    timed(state, 100, [&] { return join_sentences(paper, QStringLiteral("Q")); });
}
BENCHMARK(BM_JoinSentences)->Unit(benchmark::kMillisecond);

void BM_SplitWordMeanings(benchmark::State& state) {
    static const QString list = [] {
        QStringList l;
        for (int i = 0; i < 4000; ++i) l << QStringLiteral("give up%1 포기하다, 그만두다 take off 이륙하다").arg(i);
        return l.join(u'\n');
    }();
    state.counters["kB"] = list.toUtf8().size() / 1024.0;
    timed(state, 100, [&] { return split_word_meanings(list); });
}
BENCHMARK(BM_SplitWordMeanings)->Unit(benchmark::kMillisecond);

void BM_FillAnswers(benchmark::State& state) {
    static const QString paper = solved_paper();
    FillOptions o;
    o.title_strings = QStringLiteral("Q");
    timed(state, 100, [&] { return fill_answers(paper, o).text; });
}
BENCHMARK(BM_FillAnswers)->Unit(benchmark::kMillisecond);

void BM_Scramble(benchmark::State& state) {
    QString error;
    if (!nlp::load(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    static const QString lines = [] {
        QStringList l;
        int word = 0;
        for (int i = 0; i < 500; ++i) l << QStringLiteral("The [big red] dog ") + sentence(word, 12);
        return l.join(u'\n');
    }();
    std::mt19937_64 random(1);
    timed(state, 300, [&] { return scramble_sentences(lines, nlp::pipeline(), random); });
}
BENCHMARK(BM_Scramble)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
