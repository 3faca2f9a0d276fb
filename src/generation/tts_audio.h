// The audio road of the material type 음성파일: one MP3 per chosen passage, spoken by the
// text-to-speech service, in the folder the teacher picked for the run. Runs on the run's
// worker. The speech pieces are written into a private temporary folder (removed in every
// case); the joined file is encoded in memory and written through atomic_file::write (our
// marked temporary beside the target, renamed over it only when every write, the flush and
// the close succeeded), so a failed join or a full disk never leaves a torn MP3 nor
// destroys the file it was to replace, and fails the run; the first MP3 written into a
// folder removes the temporaries of ours that a killed earlier process left there
// (atomic_file's rule). Before each passage and each piece the run's cancellation is
// checked: an abandoned run writes no file, asks nothing and logs nothing more.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "generation/speech_client.h"

class PostedRunEffects;
class RunHandle;
class RunWorkbook;

namespace xlsx {
class Workbook;
}

namespace tts {

// ---- what the road is made of (pure) ------------------------------------------------------

// The output file's name: every character that is not an ASCII letter or digit, a Hangul
// syllable or white space becomes "_", then ".mp3" (23-03-고2-18 -> 23_03_고2_18.mp3).
QString tts_file_name(const QString& passage_id);

// Column B of the first 대기열 row whose column A equals the id (both trimmed, without CR
// and LF); none when absent.
std::optional<QString> find_passage_in_waiting_sheet(const QString& passage_id, const xlsx::Workbook& wb);

struct Piece {
    QString voice;  // "pause" for the pause after the directions
    QString text;
    QString kind;   // "directions", "normal" or "" (pause)
    bool operator==(const Piece& o) const { return voice == o.voice && text == o.text && kind == o.kind; }
};

// The dialogue reading: directions in "alloy" (when they contain "듣고") and a pause, then
// "M:" lines in "verse", "W:" and other lines in "sage".
std::vector<Piece> split_passage_by_gender(const QString& passage);

inline constexpr int kMaxPieceLength = 7200;
// Paragraphs grouped into texts of at most max_length characters, a paragraph too long for
// one cut at a sentence end followed by a quote or a line feed, else at the last blank.
QStringList create_batches(const QStringList& paragraphs, int max_length = kMaxPieceLength);

// The instruction text of the directions piece.
extern const QString kDirectionsInstructions;

// The speech settings of app_options.json, read for every piece.
struct TtsOptions {
    QString model = speech::kDefaultModel;
    double speed = 1.0;
    QString instructions;
};
// A file that does not parse gives the defaults and `*error` its description.
TtsOptions load_tts_options(QString* error = nullptr);

inline constexpr double kPauseBetweenPieces = 0.7;
inline constexpr double kPauseAfterDirections = 1.0;

// ---- the existing-file choice ---------------------------------------------------------------

enum class ExistingChoice { None, Overwrite, NewName, Skip };
struct FileExistsAnswer {
    ExistingChoice choice = ExistingChoice::None;  // None: the dialog was closed
    bool apply_to_all = false;
};

// ---- one run's audio loop -----------------------------------------------------------------------

// What the run gives the audio loop besides its token, progress and window.
struct AudioRunContext {
    QString sheet_type = QStringLiteral("음성파일_Normal");
    QString folder;  // tts_file_path
    QString voice = QStringLiteral("alloy");
    QString user_token;
    int completion_count = 0;
};

class AudioRoad {
public:
    // The file-exists question goes to the window through `window` while the worker waits;
    // `run` gives the cancellation and the progress.
    AudioRoad(speech::SpeechClientSlot& slot, PostedRunEffects& window, RunHandle& run, AudioRunContext ctx);

    // process_tts_sheet: the whole loop over the ids; the failure description that ends the
    // run, none otherwise.
    std::optional<QString> process_tts_sheet(const RunWorkbook& book, const QStringList& ids);

    // handle_existing_tts_file: the path to write, none to skip.
    std::optional<QString> handle_existing_tts_file(const QString& speech_file_path, const QString& final_file_name);
    // create_and_combine_audio_files: throws std::runtime_error with the description.
    void create_and_combine_audio_files(const QString& passage, const QString& speech_file_path);

private:
    void process_tts_passage(const QString& passage_id, const QString& passage);
    std::optional<QString> save_speech_to_file(const QString& text, int index, const QString& dir,
                                               const QString& voice, const QString& kind);
    void join_parts(const std::vector<QString>& parts, const std::set<int>& pause_after, const QString& out);
    bool abandoned() const;
    void info(const QString& m) const;
    void error(const QString& m) const;

    speech::SpeechClientSlot& slot_;
    PostedRunEffects& window_;
    RunHandle& run_;
    AudioRunContext ctx_;
    ExistingChoice apply_to_all_choice_ = ExistingChoice::None;
    bool apply_to_all_flag_ = false;
};

}  // namespace tts
