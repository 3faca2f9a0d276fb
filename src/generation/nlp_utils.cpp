#include "generation/nlp_utils.h"

#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/nlp/nlp.h"
#include "platform/random.h"

namespace nlp_utils {

namespace {
std::atomic<const nlp::Pipeline*> g_test_pipeline{nullptr};
std::mutex g_load_mutex;
}  // namespace

bool load_nlp(QString* error, const QString& tagger_dir, const QString& wordnet_dir) {
    std::lock_guard lock(g_load_mutex);
    if (nlp::loaded()) return true;
    return nlp::load(error, tagger_dir, wordnet_dir);
}

void load_nlp_or_exit(const QString& tagger_dir, const QString& wordnet_dir) {
    QString error;
    if (load_nlp(&error, tagger_dir, wordnet_dir)) return;
    std::printf("Error loading the English language model: %s\n", error.toUtf8().constData());
    std::fflush(stdout);
    std::exit(1);
}

const nlp::Pipeline& nlp() {
    if (const nlp::Pipeline* p = g_test_pipeline.load()) return *p;
    return nlp::pipeline();
}

void set_pipeline_for_tests(const nlp::Pipeline* pipeline) { g_test_pipeline.store(pipeline); }

QString scramble_sentences(const QString& text) {
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) out.append(jumble_sentence(line));
    return out.join(QLatin1Char('\n'));
}

QString jumble_sentence(const QString& line) {
    QString cleaned = line;
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QLatin1Char('.'));
    static const QRegularExpression ws(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words = cleaned.split(ws, Qt::SkipEmptyParts);
    if (words.isEmpty()) return QString();

    const std::vector<nlp::Token> tokens = nlp().tokens(cleaned);
    if (!tokens.empty()) {
        const nlp::Token& first = tokens.front();
        if (first.pos != QLatin1String("PROPN") && !first.text.isEmpty() && first.text.at(0).isUpper()) {
            QString& w = words.first();
            w.replace(0, 1, w.at(0).toLower());
        }
    }
    rng::shuffle(words.begin(), words.end());
    return words.join(QStringLiteral(" / "));
}

}  // namespace nlp_utils
