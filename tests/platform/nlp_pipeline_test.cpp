/*
 * Tests the English NLP pipeline: tokens with whitespace flags, model and Universal tags, number
 * and punctuation flags, and WordNet lemmas. The largest test runs Lingua::EN::Tagger in Perl over
 * a fixture of sentences and aligns its tokens with ours by longest common subsequence. It then
 * requires tokenisation to agree on 99% of tokens and tags on 96%. Other tests check that the
 * compiled model image is used only for the files it was built from, that lookups reach both ends
 * of the WordNet files, and that broken or missing models fail naming the path. Six threads
 * sharing one pipeline must get the same results.
 */
#include <gtest/gtest.h>

#include "build_settings.h"
#include "platform/nlp/nlp.h"
#include "platform/nlp/lemmatizer.h"
#include "platform/nlp/tagger.h"
#include "platform/nlp/tokenizer.h"
#include "platform/nlp/universal_tags.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <thread>

using testing_support::fixtures_dir;
using testing_support::run_process;

namespace {

// A load failure is recorded, but nlp::pipeline() is still returned, so the calling test goes on
// and reports what it sees.
const nlp::Pipeline& loaded_pipeline() {
    QString error;
    if (!nlp::load(&error)) ADD_FAILURE() << error.toStdString();
    return nlp::pipeline();
}

// Blank and white-space-only lines are dropped, so index s of this list matches sentence s of the
// Perl output.
QStringList fixture_sentences() {
    QFile f(fixtures_dir() + QStringLiteral("/nlp_sentences.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (!line.trimmed().isEmpty()) lines << line;
    return lines;
}

// Debian's Perl tagger over the same lines, one sentence per line: (form, tag) pairs per line.
std::vector<std::vector<std::pair<QString, QString>>> perl_tags(const QStringList& lines) {
    // The script reads one sentence per line, prints every <tag>word</tag> pair the tagger
    // produces as form, tab, tag, and prints an empty line after each sentence to keep sentences
    // apart.
    const QString script = QStringLiteral(R"PERL(
use strict; use warnings; use Lingua::EN::Tagger;
binmode(STDOUT, ':utf8');
my $p = Lingua::EN::Tagger->new;
while (my $line = <STDIN>) {
    chomp $line;
    my $tagged = $p->add_tags($line) // '';
    utf8::decode($tagged) unless utf8::is_utf8($tagged);
    while ($tagged =~ /<([a-z]+)>([^<]*)<\/\1>/g) { print "$2\t$1\n"; }
    print "\n";
}
)PERL");
    // All sentences go in on standard input, one per line with a final newline, in a single run of
    // perl.
    auto r = run_process(QStringLiteral("perl"), {QStringLiteral("-e"), script}, lines.join(u'\n').toUtf8() + "\n",
                         120000);
    EXPECT_TRUE(r.finished && r.exit_code == 0) << r.err.toStdString();
    // out starts with one empty sentence, and each empty row closes it and opens the next, so N
    // sentences leave N + 1 entries with the last one empty.
    std::vector<std::vector<std::pair<QString, QString>>> out(1);
    for (const QString& row : QString::fromUtf8(r.out).split(u'\n')) {
        if (row.isEmpty()) {
            out.emplace_back();
            continue;
        }
        // Splitting at the last tab keeps the tag, which the regex limits to lowercase letters,
        // whole.
        const int tab = int(row.lastIndexOf(u'\t'));
        out.back().emplace_back(row.left(tab), row.mid(tab + 1));
    }
    while (!out.empty() && out.back().empty() && int(out.size()) > lines.size()) out.pop_back();
    return out;
}

// Pairs of positions of equal forms, by the longest common subsequence.
std::vector<std::pair<int, int>> align(const QStringList& a, const QStringList& b) {
    // l[i][j] holds the length of the longest common subsequence of a[i..] and b[j..]. The walk
    // pairs equal forms and otherwise steps where the longer remainder lies, preferring a on ties.
    // For a = ca, n't, . and b = can't, . it skips "ca" and "n't", advances b past "can't" and
    // yields the single pair (2, 1).
    const int n = int(a.size()), m = int(b.size());
    std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0, j = 0; i < n && j < m;) {
        if (a[i] == b[j]) pairs.emplace_back(i++, j++);
        else if (l[i + 1][j] >= l[i][j + 1]) ++i;
        else ++j;
    }
    return pairs;
}

}  // namespace

TEST(NlpPipeline, AgreesWithDebiansPerlTaggerOnPassages) {
    const auto& nlp = loaded_pipeline();
    const QStringList lines = fixture_sentences();
    ASSERT_GE(lines.size(), 250);
    const auto perl = perl_tags(lines);
    // Indexing perl[s] below needs exactly one Perl sentence per input line.
    ASSERT_EQ(int(perl.size()), lines.size());

    int ours_total = 0, perl_total = 0, alike = 0, same_upos = 0, same_tag = 0;
    QStringList differences;
    for (int s = 0; s < lines.size(); ++s) {
        // raw is the bare tokenizer output and tokens the full pipeline's; equal sizes let index i
        // name the same token in both.
        const auto raw = nlp::detail::tokenize(lines[s]);
        const auto tokens = nlp.tokens(lines[s]);
        ASSERT_EQ(raw.size(), tokens.size());
        QStringList our_forms, perl_forms;
        // form() gives the text the model sees, which is also what Perl prints, so the forms
        // compare like with like.
        for (size_t i = 0; i < raw.size(); ++i) our_forms << raw.form(lines[s], i).toString();
        std::vector<QString> perl_lower, perl_model_tags;
        for (const auto& [form, tag] : perl[s]) {
            perl_forms << form;
            // Perl's tags go through the same universal_tags mapping as ours, on lowercased forms,
            // so a Universal tag mismatch comes from the model tags and not from two mappings.
            perl_lower.push_back(form.toLower());
            perl_model_tags.push_back(tag);
        }
        const auto perl_upos = nlp::detail::universal_tags(perl_lower, perl_model_tags);
        ours_total += int(our_forms.size());
        perl_total += int(perl_forms.size());
        // Only aligned tokens count toward tag agreement, while tokens split differently count
        // against the 99% threshold below.
        for (const auto& [i, j] : align(our_forms, perl_forms)) {
            ++alike;
            if (tokens[i].pos == perl_upos[j]) ++same_upos;
            else differences << QStringLiteral("%1: %2 %3/%4").arg(s + 1).arg(our_forms[i], tokens[i].pos, perl_upos[j]);
            // Perl's lowercase tag name is passed through penn_tag before it is compared with the
            // token's tag.
            if (tokens[i].tag == nlp::detail::penn_tag(perl_model_tags[j])) ++same_tag;
        }
    }
    const double upos_agreement = double(same_upos) / alike;
    std::printf("sentences %d, tokens ours %d, Perl %d, tokenised alike %d\n", int(lines.size()), ours_total,
                perl_total, alike);
    std::printf("agreement: Universal POS %.2f%%, model tags %.2f%%\n", 100.0 * upos_agreement,
                100.0 * same_tag / alike);
    // Only the first 40 differences are printed.
    for (const auto& d : differences.mid(0, 40)) std::printf("  differs %s\n", qPrintable(d));
    // Aligned tokens must reach 99% of the larger token count; for example, 4990 aligned out of
    // 5000 and 5020 gives 4990 / 5020 ≈ 0.994.
    EXPECT_GE(double(alike) / std::max(ours_total, perl_total), 0.99);
    EXPECT_GE(upos_agreement, 0.96);
    EXPECT_GE(double(same_tag) / alike, 0.96);
}

// The build's compiled image of the model is used only for the very files it was made from;
// a model folder elsewhere, or one changed since, is read from its files, with the same
// result where the files are the same.
TEST(NlpPipeline, CompiledModelImageMatchesItsFilesAndIsIgnoredWhenStale) {
    const QString model = QString::fromUtf8(build_settings::tagger_model_dir);
    // The compiled image must exist for this test, and its path comes from a static member.
    ASSERT_TRUE(QFile::exists(nlp::detail::Tagger::compiled_image_path())) << "the build compiles the model";
    nlp::detail::Tagger mapped;
    QString error;
    // Loaded from the build's own model folder, the tagger is expected to map the image.
    ASSERT_TRUE(mapped.load(model, &error)) << error.toStdString();
    EXPECT_TRUE(mapped.from_image());

    QTemporaryDir copy;
    for (const char* f : {"tags.yml", "words.yml", "unknown.yml"})
        ASSERT_TRUE(QFile::copy(model + "/" + f, copy.filePath(f)));
    nlp::detail::Tagger parsed;
    ASSERT_TRUE(parsed.load(copy.path(), &error)) << error.toStdString();
    EXPECT_FALSE(parsed.from_image());

    const QString text = fixture_sentences().join(u' ');
    const auto tokens = nlp::detail::tokenize(text);
    const auto a = mapped.tag(text, tokens), b = parsed.tag(text, tokens);
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    // Every token of the joined fixture must get the same tag name from both taggers.
    for (size_t i = 0; i < a.size(); ++i) differ += mapped.tag_name(a[i]) != parsed.tag_name(b[i]);
    EXPECT_EQ(differ, 0);
    // As these cases show, a known word is looked up lowercased, while an unknown capitalised word
    // and a number-led word map to class keys.
    EXPECT_EQ(mapped.lookup_key(u"Homework"), "homework");
    EXPECT_EQ(mapped.lookup_key(u"Zxqwvy"), "-cap-");
    EXPECT_EQ(mapped.lookup_key(u"1990s"), "*ORD*");

    // a word list changed after the build: its files are read again and the change counts
    QFile words(copy.filePath("words.yml"));
    ASSERT_TRUE(words.open(QIODevice::Append));
    // The appended entry gives the made-up word the tag vbd with a count of 5000.
    words.write("zxqwvy: { vbd: 5000 }\n");
    words.close();
    nlp::detail::Tagger changed;
    ASSERT_TRUE(changed.load(copy.path(), &error)) << error.toStdString();
    EXPECT_FALSE(changed.from_image());
    const QString probe = QStringLiteral("They zxqwvy.");
    const auto probe_tokens = nlp::detail::tokenize(probe);
    // Token 1 of "They zxqwvy." is the made-up word: the tagger that read the changed files gives
    // vbd, and the image-backed one, which lacks the entry, gives nn.
    EXPECT_EQ(changed.tag_name(changed.tag(probe, probe_tokens)[1]), QStringLiteral("vbd"));
    EXPECT_EQ(mapped.tag_name(mapped.tag(probe, probe_tokens)[1]), QStringLiteral("nn"));
}

TEST(NlpPipeline, ProperNounsAreProp) {
    const auto& nlp = loaded_pipeline();
    struct Case {
        const char* text;
        QStringList proper;
    };
    const Case cases[] = {
        {"John moved to Seoul last year.", {"John", "Seoul"}},
        {"Seoul is big.", {"Seoul"}},
        {"She flew from New York to Seoul with John.", {"New", "York", "Seoul", "John"}},
        {"New York never sleeps.", {"New", "York"}},
    };
    for (const auto& c : cases) {
        QStringList got;
        // Only PROPN tokens are collected, in order, so a multi-word name like New York shows up
        // as two entries.
        for (const auto& t : nlp.tokens(QString::fromUtf8(c.text)))
            if (t.pos == u"PROPN") got << t.text;
        EXPECT_EQ(got, c.proper) << c.text;
    }
    // a sentence-initial common word is not a proper noun
    EXPECT_EQ(nlp.tokens(QStringLiteral("The dog barked.")).front().pos, QStringLiteral("DET"));
    EXPECT_NE(nlp.tokens(QStringLiteral("Students read books.")).front().pos, QStringLiteral("PROPN"));
}

TEST(NlpPipeline, TokensKeepTheTextWithSpaceFlags) {
    const auto& nlp = loaded_pipeline();
    // Empty and white-space-only input give no tokens at all.
    EXPECT_TRUE(nlp.tokens(QString()).empty());
    EXPECT_TRUE(nlp.tokens(QStringLiteral("  \n\t ")).empty());

    struct Case {
        const char* text;
        QStringList tokens;  // text, with "_" after a token followed by white space
    };
    const Case cases[] = {
        {"Don't worry.", {"Do", "n't_", "worry", "."}},
        {"\"Hello,\" she said.", {"\"", "Hello", ",", "\"_", "she_", "said", "."}},
        {"\u201CHello,\u201D she said.", {"\u201C", "Hello", ",", "\u201D_", "she_", "said", "."}},
        {"John's dog (a puppy) ran -- fast!", {"John", "'s_", "dog_", "(", "a_", "puppy", ")_", "ran_", "--_", "fast", "!"}},
        {"Mr. Kim paid $3,000 in 2019.", {"Mr._", "Kim_", "paid_", "$", "3,000_", "in_", "2019", "."}},
        {"Wait... what?", {"Wait", "..._", "what", "?"}},
        {"The U.S. economy grew.", {"The_", "U.S._", "economy_", "grew", "."}},
        {"Look ---------- here", {"Look_", "----------_", "here"}},
        {"  leading and trailing  ", {"leading_", "and_", "trailing_"}},
        {"We can\u2019t.", {"We_", "ca", "n\u2019t", "."}},
    };
    for (const auto& c : cases) {
        QStringList got;
        for (const auto& t : nlp.tokens(QString::fromUtf8(c.text)))
            got << t.text + (t.whitespace_after ? QStringLiteral("_") : QString());
        EXPECT_EQ(got, c.tokens) << c.text;
    }
    // the forms the model sees: straight quotes, `` and ''
    const QString curly = QStringLiteral("\u201CWe can\u2019t.\u201D");
    QStringList forms;
    const auto curly_tokens = nlp::detail::tokenize(curly);
    for (size_t i = 0; i < curly_tokens.size(); ++i) forms << curly_tokens.form(curly, i).toString();
    // Token text keeps the curly characters, but form() turns the opening quote into ``, the
    // closing quote into '' and the curly apostrophe into a straight one.
    EXPECT_EQ(forms, (QStringList{"``", "We", "ca", "n't", ".", "''"}));
}

TEST(NlpPipeline, PunctuationAndNumberFlagsAndUniversalTags) {
    const auto& nlp = loaded_pipeline();
    const auto tokens = nlp.tokens(QStringLiteral(
        "Twenty students read 3,000 pages, 1/2 of the books and the 5th chapter in 2019; they can't stop!"));
    QStringList nums, puncts;
    for (const auto& t : tokens) {
        if (t.like_num) nums << t.text;
        if (t.is_punct) puncts << t.text;
    }
    // like_num covers a spelled-out number, a comma-grouped number, a fraction, an ordinal and a
    // year, while is_punct covers only the three marks.
    EXPECT_EQ(nums, (QStringList{"Twenty", "3,000", "1/2", "5th", "2019"}));
    EXPECT_EQ(puncts, (QStringList{",", ";", "!"}));

    // Each token is rendered as text/POS, and the tokens are joined by spaces so a whole sentence
    // compares in one string.
    const auto pos_of = [&](const QString& text) {
        QStringList out;
        for (const auto& t : nlp.tokens(text)) out << t.text + "/" + t.pos;
        return out.join(u' ');
    };
    // "have" before a participle is AUX and "wants" is VERB, so the pipeline must tell an
    // auxiliary from a main verb.
    EXPECT_EQ(pos_of(QStringLiteral("I have not seen her book.")),
              QStringLiteral("I/PRON have/AUX not/PART seen/VERB her/PRON book/NOUN ./PUNCT"));
    EXPECT_EQ(pos_of(QStringLiteral("She wants to go to school because it is fun.")),
              QStringLiteral("She/PRON wants/VERB to/PART go/VERB to/ADP school/NOUN because/SCONJ it/PRON is/AUX "
                             "fun/NOUN ./PUNCT"));
    EXPECT_EQ(pos_of(QStringLiteral("The cat and the dog will sleep.")),
              QStringLiteral("The/DET cat/NOUN and/CCONJ the/DET dog/NOUN will/AUX sleep/VERB ./PUNCT"));
}

TEST(NlpPipeline, LemmasFollowWordNet) {
    const auto& nlp = loaded_pipeline();
    const auto lemmas = [&](const QString& text) {
        QStringList out;
        for (const auto& t : nlp.tokens(text))
            if (!t.is_punct) out << t.lemma;
        return out.join(u' ');
    };
    struct Case {
        const char* text;
        const char* lemmas;
    };
    // Proper nouns and "I" keep their case, and contractions come out as full lemmas such as "be",
    // "will" and "do not".
    const Case cases[] = {
        {"The children went home.", "the child go home"},
        {"She was running with better shoes.", "she be run with good shoe"},
        {"The mice are eating cheeses.", "the mouse be eat cheese"},
        {"He studies and played games.", "he study and play game"},
        {"They don't like the boxes.", "they do not like the box"},
        {"John visited Seoul.", "John visit Seoul"},
        {"I'm sure we'll win.", "I be sure we will win"},
        // single words, as the word-form hints ask for them one by one
        {"went", "go"},
        {"children", "child"},
        {"bigger", "big"},
        {"wolves", "wolf"},
    };
    for (const auto& c : cases) EXPECT_EQ(lemmas(QString::fromUtf8(c.text)), QString::fromUtf8(c.lemmas)) << c.text;
}

// WordNet's files are searched where they lie: the first and last entries of a file, words
// it lacks, and a form listed twice in an exception list (the first line wins).
TEST(NlpPipeline, WordNetLookUpsReachEveryLineOfTheFiles) {
    nlp::detail::Lemmatizer wn;
    QString error;
    ASSERT_TRUE(wn.load(QString::fromUtf8(build_settings::wordnet_dir), &error)) << error.toStdString();
    using P = nlp::detail::Lemmatizer::Pos;
    EXPECT_TRUE(wn.in_index("'hood", P::Noun));
    EXPECT_TRUE(wn.in_index("zyrian", P::Noun));
    EXPECT_TRUE(wn.in_index("'tween", P::Adv));
    EXPECT_TRUE(wn.in_index("zigzag", P::Adv));
    EXPECT_TRUE(wn.in_index("teacher", P::Noun));
    // The absent words include the empty string, a lone apostrophe, words that sort before and
    // after every entry, a prefix of a real word and an inflected form.
    for (const char* absent : {"", "'", "aaaaaa", "zzzzzzz", "teache", "teachers"}) EXPECT_FALSE(wn.in_index(absent, P::Noun)) << absent;
    EXPECT_EQ(wn.morphy(QStringLiteral("aurar"), P::Noun), QStringLiteral("eyir"));  // listed twice: eyir, eyrir
    // A multi-word form containing a space has only its last word reduced.
    EXPECT_EQ(wn.morphy(QStringLiteral("ice creams"), P::Noun), QStringLiteral("ice cream"));
    // A word that no rule can reduce to an entry comes back unchanged.
    EXPECT_EQ(wn.morphy(QStringLiteral("qwertyz"), P::Verb), QStringLiteral("qwertyz"));
}

TEST(NlpPipeline, MissingModelFailsWithReason) {
    QString error;
    // Each call names one nonexistent folder, and the error must contain that path.
    EXPECT_EQ(nlp::load_pipeline(QStringLiteral("/nonexistent/tagger"), QString(), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/tagger"))) << error.toStdString();
    error.clear();
    EXPECT_EQ(nlp::load_pipeline(QString(), QStringLiteral("/nonexistent/wordnet"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/wordnet"))) << error.toStdString();

    // a model folder whose word list is empty or garbage
    QTemporaryDir dir;
    const QString model = QString::fromUtf8(build_settings::tagger_model_dir);
    ASSERT_TRUE(QFile::copy(model + "/tags.yml", dir.filePath("tags.yml")));
    ASSERT_TRUE(QFile::copy(model + "/unknown.yml", dir.filePath("unknown.yml")));
    QFile words(dir.filePath("words.yml"));
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    // A YAML header followed by a line that is no model entry; the error must name words.yml.
    words.write("--- #YAML:1.0\nnot a model line\n");
    words.close();
    error.clear();
    EXPECT_EQ(nlp::load_pipeline(dir.path(), QString(), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("words.yml"))) << error.toStdString();
}

TEST(NlpPipeline, SharedByThreadsWithSameResults) {
    const auto& nlp = loaded_pipeline();
    const QString text = fixture_sentences().mid(0, 40).join(u' ');
    const auto reference = nlp.tokens(text);
    std::vector<std::thread> threads;
    // Each thread writes only its own counter, so the counters need no lock.
    std::vector<int> mismatches(6, 0);
    for (int k = 0; k < 6; ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 5; ++round) {
                const auto got = nlp.tokens(text);
                bool same = got.size() == reference.size();
                for (size_t i = 0; same && i < got.size(); ++i)
                    same = got[i].text == reference[i].text && got[i].pos == reference[i].pos &&
                           got[i].lemma == reference[i].lemma;
                if (!same) ++mismatches[k];
            }
        });
    for (auto& t : threads) t.join();
    // Comparing the whole vector shows which thread, if any, saw a mismatch.
    EXPECT_EQ(mismatches, std::vector<int>(6, 0));
}
