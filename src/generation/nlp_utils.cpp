/*
 * Keeps the process's single English NLP pipeline and the line jumbler built on it. Every load
 * goes through load_nlp under g_load_mutex, so a start-up load on the worker and an on-demand load
 * from nlp() never run at once, and whichever comes second finds the pipeline loaded.
 * load_nlp_when_idle records the model folders, then starts one worker the first time the UI event
 * loop goes idle; finish_background_load and end_background_load join that worker under
 * g_loader_mutex. nlp() answers with a test pipeline when one is set, else loads with the recorded
 * folders. jumble_sentence asks nlp() for tokens only to decide whether the first word keeps its
 * capital.
 */
#include "generation/nlp_utils.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/nlp/nlp.h"
#include "platform/owned_thread.h"
#include "platform/program_end.h"
#include "platform/random.h"
#include "platform/ui_poster.h"

namespace nlp_utils {

namespace {
// Atomic, so tests can swap the pipeline while other threads call nlp(); null means the loaded
// pipeline is used.
std::atomic<const nlp::Pipeline*> g_test_pipeline{nullptr};
std::mutex g_load_mutex;
// Read by nlp() under g_load_mutex, so an on-demand load uses the same folders as the start-up
// one; both stay empty when load_nlp_when_idle was never called.
QString g_tagger_dir, g_wordnet_dir;  // the folders the start-up load was given

// The start-up load's worker, ended by the program's end (end_background_load) or, in a
// process without one, joined as the statics go.
std::mutex g_loader_mutex;
OwnedThread g_loader;

void report_failure(const QString& error) {
    std::printf("Error loading the English language model: %s\n", error.toUtf8().constData());
    std::fflush(stdout);
}
}  // namespace

bool load_nlp(QString* error, const QString& tagger_dir, const QString& wordnet_dir) {
    // Holding the lock across the loaded check and the load makes a caller that arrives mid-load
    // wait, then return true without loading a second time.
    std::lock_guard lock(g_load_mutex);
    if (nlp::loaded()) return true;
    return nlp::load(error, tagger_dir, wordnet_dir);
}

void load_nlp_or_exit(const QString& tagger_dir, const QString& wordnet_dir) {
    QString error;
    if (load_nlp(&error, tagger_dir, wordnet_dir)) return;
    report_failure(error);
    ProgramEnd::end_process(1);
}

void load_nlp_when_idle(const QString& tagger_dir, const QString& wordnet_dir) {
    {
        std::lock_guard lock(g_load_mutex);
        g_tagger_dir = tagger_dir;
        g_wordnet_dir = wordnet_dir;
    }
    // the first time the event loop has nothing left to do (the window shown and painted)
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Disconnecting first makes this run once, although aboutToBlock fires every time the loop
    // goes idle; the joinable check keeps a second call of load_nlp_when_idle from starting
    // another worker.
    const auto start = [=] {
        QObject::disconnect(*connection);
        std::lock_guard lock(g_loader_mutex);
        if (g_loader.joinable()) return;
        // the failure goes to the application (taken here, on the UI thread)
        g_loader = OwnedThread(QStringLiteral("the English model's load"),
                               [tagger_dir, wordnet_dir, app = PostTarget::application()](std::stop_token) {
                                   QString error;
                                   if (!load_nlp(&error, tagger_dir, wordnet_dir))
                                       ui_poster().post(app, [error] {
                                           report_failure(error);
                                           QCoreApplication::exit(1);
                                       });
                               });
    };
    // Without an event dispatcher for the UI thread, a zero-delay timer runs start once the event
    // loop begins.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(qApp->thread()))
        *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, start);
    else
        QTimer::singleShot(0, qApp, start);
}

void finish_background_load() {
    std::lock_guard lock(g_loader_mutex);
    g_loader.join();
}

void end_background_load(std::chrono::steady_clock::time_point deadline) {
    std::lock_guard lock(g_loader_mutex);
    g_loader.join_until(deadline);
}

const nlp::Pipeline& nlp() {
    if (const nlp::Pipeline* p = g_test_pipeline.load()) return *p;
    if (!nlp::loaded()) {
        // waits for the start-up load when it is under way, else loads here
        QString error;
        // The folders are copied and the lock released before load_nlp, which takes the same
        // non-recursive mutex itself; holding it here would deadlock.
        std::unique_lock lock(g_load_mutex);
        const QString tagger_dir = g_tagger_dir, wordnet_dir = g_wordnet_dir;
        lock.unlock();
        if (!load_nlp(&error, tagger_dir, wordnet_dir))
            throw std::runtime_error(nlp::load_failure_text(error).toStdString());
    }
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
    static const auto& ws =
        *new QRegularExpression(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList words = cleaned.split(ws, Qt::SkipEmptyParts);
    // A line holding only spaces, commas and dots gives an empty string, and the tagger is never
    // asked.
    if (words.isEmpty()) return QString();

    // Only the first token is read: when it is not tagged PROPN and begins upper case, the first
    // word's first letter is lowered. For "The cat sat." the words are The, cat, sat; if "The" is
    // not tagged PROPN the result is a shuffle of "the", "cat", "sat", e.g. "sat / the / cat".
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
