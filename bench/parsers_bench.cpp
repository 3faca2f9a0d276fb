// Parsing throughput: every parser, through the sheet-type dispatch, over a corpus of
// 10,000 result texts in the types' own markup. Reports texts per second.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "generation/nlp_utils.h"
#include "generation/process_result_from_flask.h"
#include "platform/nlp/nlp.h"
#include "core/app_state.h"

namespace {

// One input to the dispatch: the sheet-type name that chooses the parser, and the result text it
// parses.
struct Sample {
    QString sheet_type;
    QString result;
};

// Used both inside the templates' texts and as the passage argument of every parse.
const char* kPassage =
    "Many people believe that success comes from talent alone. However, research shows that steady practice, "
    "good habits and the support of others matter just as much. When students set small goals, they keep going.";

// One sample for each of 26 sheet types, each written in the markup its parser reads; many begin
// with the passage itself.
std::vector<Sample> templates() {
    const QString p = QString::fromUtf8(kPassage);
    return {
        {"어휘1단계_Normal", p + "\n(1) ❮ steady / sudden ❯ practice\n[전문해석]\n많은 사람들은 성공이 재능에서 온다고 믿는다."},
        {"어법1단계_Hard", p + "\n[전문해석]\n번역"},
        {"어법2단계_Normal", "They ①[keeps] going and ②[matter] much ③[quickly].\nAnswer: ① ②\nOriginal form:\n① keep\n② matters\n\n[전문해석]\n번역"},
        {"어법2단계_Hard", "They ①[keeps] going and ②[matter] much.\nAnswer: ① keeps → keep\nOriginal form:\n① keep\n② matters"},
        {"어휘3단계_Normal", "Step 1: Which word is wrong?\n① steady ② talent ③ goals\nStep 2: Fix it.\nAnswer: ②\nExplanation: talent is fine."},
        {"내용일치_Normal", p + "\nQuestions:\n(1) Talent alone matters. ❮ T / F ❯\n(2) Goals help. ❮ T / F ❯\nAnswers:\n(1) False. practice\n(2) True. goals\n[해석]\n번역"},
        {"밑줄의미_Normal", p + "\nAnswer: ③\nExplanation: The phrase means keep trying."},
        {"함축의미_Normal", p + "\nAnswer: ②\n1. Option Analysis: ① no ② yes"},
        {"빈칸추론_Hard", p + "\nAnswer: ④\n<Original expression: steady practice>\n1. Option Analysis: ① wrong ④ right"},
        {"추론_Normal", p + "\nAnswer: ②④\n1. Option Analysis: both"},
        {"순서_Normal", p + "\nanswer： (B) - (A) - (C)\n1. Option Analysis: order\n[전문해석] 번역"},
        {"삽입_Normal", p + "\nAnswer: ③\n1. Option Analysis: here"},
        {"주제_Normal", p + "\nAnswer: ①\n1. Option Analysis: topic"},
        {"요지_Normal", p + "\nAnswer: ⑤\nExplanation: gist"},
        {"연결어_Hard", p + "\nAnswer: However\nExplanation: contrast"},
        {"요약문_Normal", p},
        {"영작1_Normal", "They said [[steady practice matters as much as talent.]].\n해석: 꾸준한 연습이 재능만큼 중요하다.\n\n추가 설명"},
        {"영작1_Hard", "A (1)[[good habits matter]] B (2)[[students keep going]].\n해석:\n(1) 좋은 습관이 중요하다\n(2) 학생들은 계속한다\n\n추가"},
        {"영작2_Normal", "I think [[we should set small goals]].\n해석: 작은 목표를 세워야 한다\n[보기] set / goal / small\n\n추가"},
        {"주제영작_Normal", p + "\n주제: The value of steady practice\n해석: 꾸준한 연습의 가치\n\n추가"},
        {"동형문제", "[Passage]\n" + p + "\n[Question]\nWhat is the main idea?\n[Answer]\n②\n[Explanation]\nBecause."},
        {"어휘종합_Normal", "(1) 밑줄 친 \"steady\" in \"steady practice\"\n(2) 문맥상 \"goals\"\nAnswers:\n(1) ② a\n(2) ④ b"},
        {"내용종합_Normal", "(1) q\n(2) q\nAnswers:\n(1) ② because\n(2) ④ no"},
        {"동반의어문제1_Normal", "(1) 다음 단어의 동의어를 고르시오: happy\n① glad\t② sad\t③ upset\t④ gloomy\t\nAnswers:\n(1) ①\nExplanations:\n(1) 행복한"},
        {"커스텀", "Make a question.\nAnswer: yes\nExplanation: ok"},
        {"한글해석", p + "\n번역"},
    };
}

// Cycles through the templates and makes the texts differ by replacing "practice" with a numbered
// form: i = 27 takes template 1 (27 % 26) and gives "practice27"; templates without the word, such
// as template 4, stay as they are.
std::vector<Sample> corpus(int n) {
    const std::vector<Sample> base = templates();
    std::vector<Sample> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Sample s = base[static_cast<size_t>(i) % base.size()];
        s.result.replace(QStringLiteral("practice"), QStringLiteral("practice%1").arg(i % 97));
        out.push_back(std::move(s));
    }
    return out;
}

// Without the tagger model the scrambler gets a whitespace tokenizer, so the figures still
// show the parsers' own cost.
class WhitespacePipeline : public nlp::Pipeline {
public:
    // Splits on single spaces only; every word becomes one token whose lemma is the word itself
    // and whose tags are always "NOUN" and "NN".
    std::vector<nlp::Token> tokens(const QString& text) const override {
        std::vector<nlp::Token> out;
        for (const QString& w : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.push_back({w, true, false, false, "NOUN", "NN", w});
        return out;
    }
};

void BM_AllParsers(benchmark::State& state) {
    // Static, so the corpus and the fallback are made once for every run of this benchmark and are
    // never timed.
    static const std::vector<Sample> texts = corpus(10000);
    static WhitespacePipeline fallback;
    QString error;
    // When the model fails to load, the whitespace pipeline is installed instead and the label
    // marks those figures.
    if (!nlp_utils::load_nlp(&error)) {
        nlp_utils::set_pipeline_for_tests(&fallback);
        state.SetLabel("tagger model not loaded: whitespace tokens");
    }
    const QString passage = QString::fromUtf8(kPassage);
    for (auto _ : state) {
        for (const Sample& s : texts)
            benchmark::DoNotOptimize(process_result_based_on_sheet_type(s.result, s.sheet_type, passage));
    }
    // Each iteration parses all 10,000 texts, so the items processed are iterations times 10,000.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
    state.counters["texts/s"] = benchmark::Counter(static_cast<double>(state.iterations() * texts.size()),
                                                   benchmark::Counter::kIsRate);
}
// Runs for at least 2 seconds, which gives a steadier rate.
BENCHMARK(BM_AllParsers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // The writing-exercise parsers read the options file: point HOME at an empty folder.
    QTemporaryDir home;
    // This must come before state::load so that the options are read from the empty folder; the
    // folder is removed when main returns, after every benchmark has run.
    qputenv("HOME", QFile::encodeName(home.path()));
    state::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
