// The process's English NLP pipeline and the word scrambler of the writing exercises.
#pragma once

#include <QString>
#include <chrono>

namespace nlp {
class Pipeline;
}

namespace nlp_utils {

// Loads the pipeline (once; later calls report the first outcome). The model folders are
// the build settings unless given.
bool load_nlp(QString* error = nullptr, const QString& tagger_dir = QString(),
              const QString& wordnet_dir = QString());

// The start-up form: on failure prints the reason on standard output and ends the process
// with exit status 1, the program's end run first (ProgramEnd::end_process). Call before any
// window is created.
void load_nlp_or_exit(const QString& tagger_dir = QString(), const QString& wordnet_dir = QString());

// The start-up form that keeps the window quick: the model loads on a worker thread once
// the event loop first runs idle. Whatever tags meanwhile (the run, the writing-exercise
// parsers) waits for that load in nlp(). A failed load prints the reason on standard output
// and ends the event loop with exit status 1. Call once, from the UI thread, with the
// application made. The worker is never left joinable: the program's end waits for it
// (end_background_load, one step of platform/program_end's list).
void load_nlp_when_idle(const QString& tagger_dir = QString(), const QString& wordnet_dir = QString());
// The program's end: waits for the load until `deadline`, then joins its worker, or lets it
// go on alone when it still runs (the end then ends the process at once: ProgramEnd::let_go).
void end_background_load(std::chrono::steady_clock::time_point deadline);
// Waits for the load as long as it takes and joins its worker (tests).
void finish_background_load();

// The shared pipeline (`nlp`): the one set for tests when there is one, else the loaded one.
const nlp::Pipeline& nlp();

// Tests: make `nlp()` answer with this pipeline (nullptr restores the loaded one).
void set_pipeline_for_tests(const nlp::Pipeline* pipeline);

// Every line's words shuffled: the text trimmed, split at "\n", each line jumbled, joined
// with "\n".
QString scramble_sentences(const QString& text);

// One line's words, without "," and ".", shuffled and joined with " / ". A first word that
// begins a sentence (not a proper noun) loses its capital.
QString jumble_sentence(const QString& line);

}  // namespace nlp_utils
