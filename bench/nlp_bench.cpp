// The English NLP pipeline: model load time, and tagging speed over a 10,000-word text
// beside Debian's Perl tagger (Lingua::EN::Tagger, same model) on the same text.
// Run: build/bin/nlp_bench
#include <benchmark/benchmark.h>

#include "platform/nlp/nlp.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <chrono>

namespace {

// Reads the fixture sentences one per line and appends their words, wrapping back to the first
// sentence, until at least 10,000 words are gathered, then cuts to exactly 10,000: with 12-word
// sentences, 834 sentences give 10,008 words and the last 8 are dropped. An unreadable file gives
// an empty text.
QString ten_thousand_words() {
    QFile f(QStringLiteral(TOLVEX_SOURCE_DIR "/tests/fixtures/nlp_sentences.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList sentences = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList words;
    for (int i = 0; words.size() < 10000; i = (i + 1) % int(sentences.size()))
        words += sentences[i].split(u' ', Qt::SkipEmptyParts);
    return words.mid(0, 10000).join(u' ');
}

// Loaded on first use and kept for the whole process, so the tagging benchmarks that share it
// never count the model load in their timings.
const nlp::Pipeline& shared() {
    static const std::unique_ptr<nlp::Pipeline> p = nlp::load_pipeline({}, {});
    return *p;
}

// Each iteration loads a fresh pipeline, so the measured time is the whole model load; the
// registration below fixes the count at 5 loads.
void BM_LoadModel(benchmark::State& state) {
    for (auto _ : state) {
        auto p = nlp::load_pipeline({}, {});
        if (!p) state.SkipWithError("model not found");
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Tag10kWords(benchmark::State& state) {
    // The text is built before the timed loop, so only the tagging is measured.
    const QString text = ten_thousand_words();
    const auto& nlp = shared();
    for (auto _ : state) benchmark::DoNotOptimize(nlp.tokens(text));
    // A rate counter is divided by the elapsed time: each iteration tags 10,000 words, so 5
    // iterations in 0.5 s report 100,000 words/s.
    state.counters["words/s"] = benchmark::Counter(10000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tag10kWords)->Unit(benchmark::kMillisecond);

// Perl's add_tags over the same text; only the tagging is timed (inside Perl), not the
// interpreter's start or its model loading. Reports ours beside it as speedup.
void BM_PerlTagger10kWords(benchmark::State& state) {
    const QString text = ten_thousand_words();
    const QString script = QStringLiteral(
        "use Lingua::EN::Tagger; use Time::HiRes qw(time); local $/; my $t = <STDIN>;"
        "my $p = Lingua::EN::Tagger->new; my $s = time; my $r = $p->add_tags($t); printf(\"%.6f\\n\", time - $s);");
    double perl_seconds = 0;
    for (auto _ : state) {
        QProcess perl;
        perl.start(QStringLiteral("perl"), {QStringLiteral("-e"), script});
        // The text goes in on standard input; closing the write channel ends the input, so Perl's
        // `<STDIN>` with `local $/` reads it whole.
        perl.write(text.toUtf8());
        perl.closeWriteChannel();
        if (!perl.waitForFinished(300000) || perl.exitCode() != 0) {
            state.SkipWithError("perl with Lingua::EN::Tagger failed");
            return;
        }
        const double seconds = QString::fromUtf8(perl.readAllStandardOutput()).trimmed().toDouble();
        perl_seconds += seconds;
        // With UseManualTime this Perl-measured figure replaces the wall time of the iteration,
        // leaving out the interpreter's start and its model loading.
        state.SetIterationTime(seconds);
    }
    // Our tagger is timed after the Perl runs, outside the benchmark's own timing, as the mean of
    // 20 rounds.
    const auto& nlp = shared();
    const int rounds = 20;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) benchmark::DoNotOptimize(nlp.tokens(text));
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    const double perl_per_run = perl_seconds / double(state.iterations());
    state.counters["perl_words/s"] = 10000.0 / perl_per_run;
    state.counters["ours_words/s"] = 10000.0 / ours;
    // Perl's mean time per run over ours: 2.0 s against 0.05 s gives a speedup of 40.
    state.counters["speedup"] = perl_per_run / ours;
}
BENCHMARK(BM_PerlTagger10kWords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
