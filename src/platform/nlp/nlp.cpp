/*
 * Builds the English analysis pipeline from a model tagger and a WordNet lemmatizer.
 * ModelPipeline::load loads the tagger and then WordNet, and caches the Penn-style and model names
 * of each tag id. tokens() tokenizes and tags the text, maps the tags to universal ones across the
 * whole text, and then fills each Token, choosing its lemma by tag. A process-wide pipeline sits
 * behind a mutex and an atomic flag: load() keeps at most one successful instance, pipeline() and
 * tagged_words() load it on demand, and load_pipeline() makes independent instances.
 */
#include "platform/nlp/nlp.h"

#include "build_settings.h"
#include "platform/nlp/lemmatizer.h"
#include "platform/nlp/tagger.h"
#include "platform/nlp/tokenizer.h"
#include "platform/nlp/universal_tags.h"

#include <QHash>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace nlp {

namespace {

using detail::Lemmatizer;

class ModelPipeline final : public Pipeline {
public:
    // The tagger loads first, so a tagger failure leaves WordNet unread. The reason gets a prefix
    // naming which part failed. The name tables are filled only after both loads succeed.
    bool load(const QString& tagger_dir, const QString& wordnet_dir, QString* error) {
        QString reason;
        if (!tagger_.load(tagger_dir, &reason)) {
            if (error) *error = QStringLiteral("품사 모델: %1").arg(reason);
            return false;
        }
        if (!lemmatizer_.load(wordnet_dir, &reason)) {
            if (error) *error = QStringLiteral("WordNet 사전: %1").arg(reason);
            return false;
        }
        // penn_names_ and tag_names_ are indexed by tag id, so tokens() and TaggedWords can turn a
        // tag id into a name without a search.
        for (int id = 0; id < tagger_.tag_count(); ++id) {
            penn_names_.push_back(detail::penn_tag(tagger_.tag_name(id)));
            tag_names_.push_back(tagger_.tag_name(id).toStdString());
        }
        return true;
    }

    // names points into this pipeline's tag_names_, so it stays valid only as long as the pipeline
    // does. The process-wide pipeline is never freed.
    TaggedWords tagged_words(const QString& text) const {
        TaggedWords w;
        w.tokens = detail::tokenize(text);
        w.tags = tagger_.tag(text, w.tokens);
        w.names = &tag_names_;
        return w;
    }

    // Two passes are needed: universal_tags takes the lower-case forms and model tags of the whole
    // text at once, so they are gathered first and the Token fields are filled afterwards.
    std::vector<Token> tokens(const QString& text) const override {
        const detail::Tokens raw = detail::tokenize(text);
        const size_t n = raw.size();
        const std::vector<int> ids = tagger_.tag(text, raw);
        std::vector<Token> out(n);
        std::vector<QString> lower(n), tags(n);
        for (size_t i = 0; i < n; ++i) {
            out[i].text = text.mid(raw[i].begin, raw[i].end - raw[i].begin);
            // lower-casing a word already in lower case shares its text
            lower[i] = raw[i].rewrite < 0 ? out[i].text.toLower() : raw.rewrites[size_t(raw[i].rewrite)].toLower();
            tags[i] = tagger_.tag_name(ids[i]);
        }
        const std::vector<QString> upos = detail::universal_tags(lower, tags);

        for (size_t i = 0; i < n; ++i) {
            Token& t = out[i];
            // Only the one character right after the token is checked. A token that ends the text
            // gets false.
            t.whitespace_after = raw[i].end < text.size() && text[raw[i].end].isSpace();
            t.is_punct = detail::is_punct(t.text);
            t.like_num = detail::like_num(t.text);
            t.tag = penn_names_[size_t(ids[i])];
            t.pos = upos[i];
            // The next token's tag lets lemma() read "'s". The last token gets an empty next tag.
            t.lemma = lemma(t.text, lower[i], tags[i], t.pos, i + 1 < n ? tags[i + 1] : QString());
        }
        return out;
    }

private:
    // The checks run in order and the first one that applies decides the lemma. Proper nouns keep
    // their case, modals map to their base, contractions and forms of "be", "have" and "do" use
    // the fixed table, pronouns stay as written, and the remaining tags go to WordNet.
    QString lemma(const QString& text, const QString& lower, const QString& tag, const QString& pos,
                  const QString& next_tag) const {
        // The table is consulted only for tags that start with "vb" or equal "rb", which is how
        // "n't" tagged rb becomes "not".
        static const auto& fixed = *new QHash<QString, QString>{
            {QStringLiteral("n't"), QStringLiteral("not")},   {QStringLiteral("'m"), QStringLiteral("be")},
            {QStringLiteral("'re"), QStringLiteral("be")},    {QStringLiteral("'ve"), QStringLiteral("have")},
            {QStringLiteral("'ll"), QStringLiteral("will")},  {QStringLiteral("am"), QStringLiteral("be")},
            {QStringLiteral("is"), QStringLiteral("be")},     {QStringLiteral("are"), QStringLiteral("be")},
            {QStringLiteral("was"), QStringLiteral("be")},    {QStringLiteral("were"), QStringLiteral("be")},
            {QStringLiteral("been"), QStringLiteral("be")},   {QStringLiteral("being"), QStringLiteral("be")},
            {QStringLiteral("has"), QStringLiteral("have")},  {QStringLiteral("had"), QStringLiteral("have")},
            {QStringLiteral("having"), QStringLiteral("have")}, {QStringLiteral("does"), QStringLiteral("do")},
            {QStringLiteral("did"), QStringLiteral("do")},    {QStringLiteral("done"), QStringLiteral("do")},
        };
        if (pos == QLatin1String("PROPN")) return text;
        if (tag == QLatin1String("md")) {
            if (lower == QLatin1String("ca")) return QStringLiteral("can");
            if (lower == QLatin1String("wo") || lower == QLatin1String("'ll")) return QStringLiteral("will");
            if (lower == QLatin1String("'d")) return QStringLiteral("would");
            return lower;
        }
        // Example: in "he's gone", "'s" is tagged vbz and followed by vbn, so it becomes "have";
        // in "he's here" it becomes "be".
        if (lower == QLatin1String("'s") && tag == QLatin1String("vbz")) return next_tag == QLatin1String("vbn") ? QStringLiteral("have") : QStringLiteral("be");
        // An "'d" that is a verb but not a modal (modals returned above) is taken as "have".
        if (lower == QLatin1String("'d") && tag.startsWith(QLatin1String("vb"))) return QStringLiteral("have");
        if (tag.startsWith(QLatin1String("vb")) || tag == QLatin1String("rb")) {
            auto it = fixed.constFind(lower);
            if (it != fixed.constEnd()) return it.value();
        }
        // Only "i" is capitalised; every other pronoun keeps its lower-case form.
        if (pos == QLatin1String("PRON")) return lower == QLatin1String("i") ? QStringLiteral("I") : lower;
        // a word tagged as a base form is its own lemma, unless its ending says the tag may be
        // wrong ("hands" tagged as a singular noun) and WordNet does not know it as it stands
        const auto base_or_morphy = [&](Lemmatizer::Pos p, std::initializer_list<const char16_t*> endings) {
            bool suspicious = false;
            for (const char16_t* e : endings) suspicious = suspicious || lower.endsWith(QStringView(e));
            if (!suspicious || lemmatizer_.in_index(lower, p)) return lower;
            return lemmatizer_.morphy(lower, p);
        };
        // A plural noun always goes through morphy, with no base-form check.
        if (tag == QLatin1String("nns")) return lemmatizer_.morphy(lower, Lemmatizer::Pos::Noun);
        if (tag == QLatin1String("nn")) return base_or_morphy(Lemmatizer::Pos::Noun, {u"s", u"men"});
        if (tag == QLatin1String("vb") || tag == QLatin1String("vbp")) return base_or_morphy(Lemmatizer::Pos::Verb, {u"s", u"ed", u"ing"});
        // Every other verb tag (vbd, vbg, vbn, vbz and any more) always goes through morphy.
        if (tag.startsWith(QLatin1String("vb"))) return lemmatizer_.morphy(lower, Lemmatizer::Pos::Verb);
        if (tag == QLatin1String("jj")) return base_or_morphy(Lemmatizer::Pos::Adj, {u"er", u"est"});
        if (tag == QLatin1String("jjr") || tag == QLatin1String("jjs")) return lemmatizer_.morphy(lower, Lemmatizer::Pos::Adj);
        // The adverb pass can only use the exception list, since adverbs have no rules. If that
        // gives nothing, the adjective rules are tried, and the result counts only when WordNet
        // also lists it as an adverb: "faster" gives the adjective "fast", which is kept if the
        // adverb index holds "fast".
        if (tag == QLatin1String("rbr") || tag == QLatin1String("rbs")) {
            QString base = lemmatizer_.morphy(lower, Lemmatizer::Pos::Adv);
            if (base != lower) return base;
            QString adj = lemmatizer_.morphy(lower, Lemmatizer::Pos::Adj);
            return lemmatizer_.in_index(adj, Lemmatizer::Pos::Adv) ? adj : lower;
        }
        // Every other tag keeps the lower-case form.
        return lower;
    }

    detail::Tagger tagger_;
    Lemmatizer lemmatizer_;
    std::vector<QString> penn_names_;  // by tag id
    std::vector<std::string> tag_names_;
};

// g_mutex serialises load(). g_loaded lets loaded() and pipeline() check without the lock. It is
// stored only after g_pipeline is set, and with the default sequential ordering a thread that
// reads true also sees the pointer.
std::mutex g_mutex;
// Never freed: the model lives until the process ends, and taking it apart at exit would
// only cost the teacher time when the window has already closed.
const ModelPipeline* g_pipeline = nullptr;
std::atomic<bool> g_loaded{false};

// Empty folders are replaced by the build settings' folders. On failure it returns nullptr, with
// the reason already written to error.
std::unique_ptr<ModelPipeline> load_model(const QString& tagger_dir, const QString& wordnet_dir, QString* error) {
    auto p = std::make_unique<ModelPipeline>();
    const QString tdir = tagger_dir.isEmpty() ? QString::fromUtf8(build_settings::tagger_model_dir) : tagger_dir;
    const QString wdir = wordnet_dir.isEmpty() ? QString::fromUtf8(build_settings::wordnet_dir) : wordnet_dir;
    if (!p->load(tdir, wdir, error)) return nullptr;
    return p;
}

}  // namespace

std::unique_ptr<Pipeline> load_pipeline(const QString& tagger_dir, const QString& wordnet_dir, QString* error) {
    return load_model(tagger_dir, wordnet_dir, error);
}

// A second caller waits on the lock while the first one loads. After a success, later calls return
// true without loading and ignore the folders they are given. A failure sets nothing, so a later
// call tries again.
bool load(QString* error, const QString& tagger_dir, const QString& wordnet_dir) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_loaded.load()) return true;  // loaded once for the whole process
    auto p = load_model(tagger_dir, wordnet_dir, error);
    if (!p) return false;
    // Ownership is given up here: the pipeline is never deleted and stays valid for the rest of
    // the process.
    g_pipeline = p.release();
    g_loaded.store(true);
    return true;
}

bool loaded() { return g_loaded.load(); }

QString load_failure_text(const QString& reason) {
    return QStringLiteral("영어 문장 분석 모델을 불러오지 못했습니다: ") + reason;
}

// When nothing is loaded yet, it loads from the default folders and throws on failure, so the
// dereference below only runs once g_pipeline is set.
const Pipeline& pipeline() {
    if (!g_loaded.load()) {
        QString error;
        if (!load(&error)) throw std::runtime_error(load_failure_text(error).toStdString());
    }
    return *g_pipeline;
}

TaggedWords tagged_words(const QString& text) {
    // Called only to load on demand; it throws as pipeline() does.
    pipeline();
    return g_pipeline->tagged_words(text);
}

}  // namespace nlp
