/*
 * Turns passages from the 대기열 sheet into MP3 files, one per passage id. process_tts_sheet looks up
 * each id, and process_tts_passage picks the target file through handle_existing_tts_file.
 * create_and_combine_audio_files then splits the text into pieces, has save_speech_to_file speak
 * each piece into a temporary folder, and lets join_parts decode, trim, normalize and join them
 * with silences into one MP3 that is written atomically. Each step checks whether the run was
 * abandoned, and if so unwinds with the private Abandoned exception without logging more. The
 * apply-to-all answer for existing files lives on the AudioRoad and is reset at the start of each
 * sheet.
 */
#include "generation/tts_audio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/app_state.h"
#include "generation/run_control.h"
#include "generation/result_rows.h"
#include "generation/run_effects.h"
#include "platform/atomic_file.h"
#include "platform/audio/audio_samples.h"
#include "platform/json_bounds.h"
#include "platform/json_store.h"
#include "platform/xlsx/workbook.h"
#include "workbook/run_workbook.h"

namespace tts {

// Sent only with the directions piece, which always uses the default model at speed 1.0.
const QString kDirectionsInstructions = QStringLiteral(
    "Voice: Clear, authoritative, and composed, projecting confidence and professionalism.\n\n"
    "Tone: Neutral and informative, maintaining a balance between formality and approachability.\n\n"
    "Punctuation: Structured with commas and pauses for clarity, ensuring information is digestible and well-paced.\n\n"
    "Delivery: Steady and measured, with slight emphasis on key figures and deadlines to highlight critical points.");

namespace {

// The run ended by a forced stop: unwinds the passage without a word.
struct Abandoned {};

// Ids are compared without line breaks or surrounding blanks, so a cell holding "A1\n" matches the
// id "A1".
QString norm_id(QString s) {
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s.trimmed();
}

// Keeps ASCII letters and digits, precomposed Hangul syllables and whitespace; every other
// character becomes '_' in the file name.
bool is_kept_char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || (u >= 0xAC00 && u <= 0xD7A3) ||
           c.isSpace();
}

}  // namespace

QString tts_file_name(const QString& passage_id) {
    QString out;
    out.reserve(passage_id.size() + 4);
    // Example: "3-1/가" gives "3_1_가.mp3".
    for (QChar c : passage_id) out += is_kept_char(c) ? c : QLatin1Char('_');
    return out + QStringLiteral(".mp3");
}

std::optional<QString> find_passage_in_waiting_sheet(const QString& passage_id, const xlsx::Workbook& wb) {
    if (!wb.has_sheet(QStringLiteral("대기열"))) return std::nullopt;
    const xlsx::Sheet& sheet = wb.sheet(QStringLiteral("대기열"));
    const QString want = norm_id(passage_id);
    // Rows are scanned from the first, and the first row whose column 1 matches gives column 2's
    // text; later duplicates are never read.
    for (int r = 1; r <= sheet.max_row(); ++r)
        if (norm_id(sheet.text(r, 1)) == want) return sheet.text(r, 2);
    return std::nullopt;
}

std::vector<Piece> split_passage_by_gender(const QString& passage) {
    static const auto& kLineBreak = *new QRegularExpression(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = passage.split(kLineBreak);
    auto is_dialogue = [](const QString& t) {
        return t.startsWith(QStringLiteral("M:")) || t.startsWith(QStringLiteral("W:"));
    };
    // first is the index of the first "M:" or "W:" line, and every line before it forms the head;
    // -1 means the passage has no dialogue.
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (is_dialogue(lines[i].trimmed())) {
            first = i;
            break;
        }
    QStringList head;
    for (qsizetype i = 0; i < (first < 0 ? lines.size() : first); ++i)
        if (!lines[i].trimmed().isEmpty()) head << lines[i].trimmed();
    const QString instructions = head.join(QLatin1Char('\n'));
    // The head counts as spoken directions only when it contains "듣고". Otherwise it is read as
    // ordinary text when there is no dialogue, and dropped when dialogue follows.
    const bool directions = !instructions.trimmed().isEmpty() && instructions.contains(QStringLiteral("듣고"));

    std::vector<Piece> pieces;
    if (directions) {
        pieces.push_back({QStringLiteral("alloy"), instructions, QStringLiteral("directions")});
        // The pause piece carries no text; create_and_combine_audio_files turns it into a longer
        // gap after the part before it.
        pieces.push_back({QStringLiteral("pause"), QString(), QString()});
    }
    if (first >= 0) {
        for (qsizetype i = first; i < lines.size(); ++i) {
            const QString t = lines[i].trimmed();
            if (t.isEmpty()) continue;
            // Example: "다음을 듣고 답하시오\nM: Hi\nW: Hello" gives alloy directions, a pause, "Hi" in
            // verse and "Hello" in sage. A line after the first dialogue line that has no speaker
            // prefix is read in sage.
            if (t.startsWith(QStringLiteral("M:")) || t.startsWith(QStringLiteral("W:"))) {
                const QString rest = t.mid(2).trimmed();
                // A speaker prefix with nothing after it adds no piece.
                if (!rest.isEmpty())
                    pieces.push_back({t.startsWith(QLatin1Char('M')) ? QStringLiteral("verse") : QStringLiteral("sage"), rest,
                                      QStringLiteral("normal")});
            } else {
                pieces.push_back({QStringLiteral("sage"), t, QStringLiteral("normal")});
            }
        }
    } else if (!directions) {
        // With directions but no dialogue, only the directions and the pause are produced.
        for (const QString& t : head) pieces.push_back({QStringLiteral("sage"), t, QStringLiteral("normal")});
    }
    return pieces;
}

QStringList create_batches(const QStringList& paragraphs, int max_length) {
    static const auto& kEndings =
        *new QStringList{QStringLiteral(". "),  QStringLiteral("? "),   QStringLiteral("! "),   QStringLiteral(".\""),
                         QStringLiteral("?\""), QStringLiteral("!\""),  QStringLiteral(".\n"),  QStringLiteral("?\n"),
                         QStringLiteral("!\n"), QStringLiteral(".\" "), QStringLiteral("?\" "), QStringLiteral("!\" "),
                         QStringLiteral(".) "), QStringLiteral("... ")};
    QStringList groups;
    QString current;
    for (QString para : paragraphs) {
        // The + 2 is the "\n\n" that joining would add; when the paragraph would not fit, the
        // current group is closed first.
        if (current.size() + para.size() + 2 > max_length) {
            if (!current.isEmpty()) groups << current;
            current.clear();
        }
        // A paragraph longer than max_length is cut into groups of its own, and only its last,
        // fitting remainder joins current.
        while (para.size() > max_length) {
            qsizetype cut = -1, next = -1;
            for (const QString& end : kEndings) {
                // Searching back from max_length minus the ending's length keeps the whole ending
                // inside the chunk being cut.
                const qsizetype from = max_length - end.size();
                if (from < 0) continue;
                const qsizetype at = para.lastIndexOf(end, from);
                if (at < 0) continue;
                const qsizetype after = at + end.size();
                if (after >= para.size()) continue;
                const QChar c = para[after];
                if (c != QLatin1Char('"') && c != QLatin1Char('\n')) continue;
                cut = after;
                next = (c == QLatin1Char(' ') || c == QLatin1Char('\n')) ? after + 1 : after;
                break;
            }
            // Without a usable sentence ending, the cut falls on the last blank before max_length.
            // With max_length 100 and that blank at 95, the group gets the first 95 characters and
            // the rest starts at 96. With no blank at all, the cut is made hard at max_length.
            if (cut < 0) {
                const qsizetype blank = para.lastIndexOf(QLatin1Char(' '), max_length - 1);
                if (blank > 0) {
                    cut = blank;
                    next = blank + 1;
                } else {
                    cut = next = max_length;
                }
            }
            groups << para.left(cut);
            // Leading whitespace of the remainder is skipped, so the next chunk never starts with
            // a blank.
            qsizetype skip = next;
            while (skip < para.size() && para[skip].isSpace()) ++skip;
            para = para.mid(skip);
        }
        // Paragraphs are joined back with the same "\n\n" they were split on.
        current = current.isEmpty() ? para : current + QStringLiteral("\n\n") + para;
    }
    if (!current.isEmpty()) groups << current;
    return groups;
}

TtsOptions load_tts_options(QString* error) {
    TtsOptions o;
    JsonStore::ReadStatus status = JsonStore::ReadStatus::Ok;
    const QString path = state::OPTIONS_FILE();
    const ojson all = JsonStore(path).read(ojson::object(), &status);
    // An unreadable options file gives the defaults. When error is given, it gets a reason: the
    // parser's message if the file opens, otherwise the open error.
    if (status == JsonStore::ReadStatus::Unreadable) {
        if (error) {
            QFile f(path);
            QString why = QStringLiteral("%1의 내용을 읽을 수 없습니다").arg(QFileInfo(path).fileName());
            if (f.open(QIODevice::ReadOnly)) {
                try {
                    const ojson probe = json_bounds::parse<ojson>(f.readAll().toStdString());
                    (void)probe;
                } catch (const std::exception& e) {
                    why = QString::fromStdString(json_bounds::cut(e.what()));
                }
            } else {
                why = f.errorString();
            }
            *error = why;
        }
        return o;
    }
    // A readable file that is not a JSON object also gives the defaults, with no error.
    if (!all.is_object()) return o;
    // An empty tts_model string keeps the default model.
    if (auto it = all.find("tts_model"); it != all.end() && it->is_string() && !it->get<std::string>().empty())
        o.model = QString::fromStdString(it->get<std::string>());
    // tts_speed may be a number or a numeric string such as "1.25"; anything else keeps the
    // default speed.
    if (auto it = all.find("tts_speed"); it != all.end()) {
        if (it->is_number()) {
            o.speed = it->get<double>();
        } else if (it->is_string()) {
            bool ok = false;
            const double v = QString::fromStdString(it->get<std::string>()).toDouble(&ok);
            if (ok) o.speed = v;
        }
    }
    if (auto it = all.find("tts_instructions"); it != all.end() && it->is_string())
        o.instructions = QString::fromStdString(it->get<std::string>());
    return o;
}

// ---- the loop -------------------------------------------------------------------------------------

AudioRoad::AudioRoad(speech::SpeechClientSlot& slot, PostedRunEffects& window, RunHandle& run, AudioRunContext ctx)
    : slot_(slot), window_(window), run_(run), ctx_(std::move(ctx)) {}

bool AudioRoad::abandoned() const { return run_.abandoned(); }

// Logging is silenced once the run is abandoned, so nothing more from an abandoned run reaches the
// log.
void AudioRoad::info(const QString& m) const {
    if (!abandoned()) state::app_logger().info(m);
}

void AudioRoad::error(const QString& m) const {
    if (!abandoned()) state::app_logger().error(m);
}

std::optional<QString> AudioRoad::process_tts_sheet(const RunWorkbook& book, const QStringList& ids) {
    const xlsx::Workbook& wb = book.book();
    // The apply-to-all answer holds for one sheet only; a new sheet asks again.
    apply_to_all_choice_ = ExistingChoice::None;
    apply_to_all_flag_ = false;
    // The whole sheet is counted up front, and each id then advances the progress by one, whether
    // it was found, skipped or spoken.
    run_.add_total(static_cast<int>(ids.size()));
    for (const QString& id : ids) {
        // A stop request ends the sheet quietly between passages; it is checked only here, so the
        // passage under way finishes unless the run is abandoned.
        if (run_.stop_requested()) break;
        const std::optional<QString> passage = find_passage_in_waiting_sheet(id, wb);
        // A missing sheet is reported for every id, while an id absent from an existing sheet is
        // logged only when completion_count is 1.
        if (!passage) {
            if (!wb.has_sheet(QStringLiteral("대기열")))
                error(result_rows::source_sheet_missing_line(id, QStringLiteral("대기열"), book));
            else if (ctx_.completion_count == 1)
                error(QStringLiteral("●지문번호 '") + id + QStringLiteral("'가 '대기열'에 없습니다."));
        } else {
            try {
                process_tts_passage(id, *passage);
            } catch (const Abandoned&) {
                return std::nullopt;
            } catch (const std::exception& e) {
                if (abandoned()) return std::nullopt;
                // The first failing passage ends the sheet, and its message goes back to the
                // caller; nullopt means the sheet finished or was stopped.
                return QString::fromUtf8(e.what());
            }
        }
        if (abandoned()) return std::nullopt;
        run_.advance(1);
    }
    return std::nullopt;
}

void AudioRoad::process_tts_passage(const QString& passage_id, const QString& passage) {
    if (ctx_.completion_count != 0) return;  // a second pass makes no audio
    const QString name = tts_file_name(passage_id);
    const QString path = QDir(ctx_.folder).filePath(name);
    // nullopt here means the existing file is to be kept, either by choice or because the dialog
    // was closed.
    const std::optional<QString> target = handle_existing_tts_file(path, name);
    if (abandoned()) throw Abandoned{};
    if (!target) {
        info(QStringLiteral("Skipped creating speech file for ") + passage_id);
        return;
    }
    create_and_combine_audio_files(passage, *target);
    if (abandoned()) throw Abandoned{};
    // The path is logged in Unicode normalization form C, so a decomposed path is shown composed.
    info(QStringLiteral("●") + ctx_.sheet_type + QStringLiteral(" - ") + passage_id + QStringLiteral(" 제작완료.\n") +
         QStringLiteral("-선택한 음성: ") + ctx_.voice + QStringLiteral(" \n") + QStringLiteral("-경로: ") +
         target->normalized(QString::NormalizationForm_C));
    info(QStringLiteral("완료!"));
}

std::optional<QString> AudioRoad::handle_existing_tts_file(const QString& speech_file_path,
                                                            const QString& final_file_name) {
    // A target that does not exist yet is used as it is, without asking.
    if (!QFileInfo::exists(speech_file_path)) return speech_file_path;
    // After an apply-to-all answer the dialog is skipped and the remembered choice is reused.
    ExistingChoice choice = apply_to_all_choice_;
    if (!apply_to_all_flag_) {
        if (abandoned()) return std::nullopt;
        const FileExistsAnswer answer = window_.ask_file_exists(final_file_name);
        if (abandoned()) return std::nullopt;
        choice = answer.choice;
        // closing the dialog is no choice: nothing is applied to later files
        if (answer.apply_to_all && answer.choice != ExistingChoice::None) {
            apply_to_all_choice_ = answer.choice;
            apply_to_all_flag_ = true;
        }
    }
    switch (choice) {
    case ExistingChoice::Overwrite: return speech_file_path;
    case ExistingChoice::NewName: {
        const QDir dir = QFileInfo(speech_file_path).dir();
        QString stem = final_file_name;
        if (stem.endsWith(QStringLiteral(".mp3"))) stem.chop(4);
        // The first free numbered name wins: with report.mp3 and report_1.mp3 present,
        // report_2.mp3 is chosen.
        for (int i = 1;; ++i) {
            const QString candidate = dir.filePath(QStringLiteral("%1_%2.mp3").arg(stem).arg(i));
            if (!QFileInfo::exists(candidate)) return candidate;
        }
    }
    default: return std::nullopt;
    }
}

void AudioRoad::create_and_combine_audio_files(const QString& passage, const QString& speech_file_path) {
    // the pieces live in a folder of their own, never beside the teacher's files
    QTemporaryDir parts_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tolvex_tts_XXXXXX")));
    std::vector<QString> parts;
    // cleanup runs on success, failure and abandonment alike, and a part it cannot delete is
    // logged rather than thrown.
    auto cleanup = [&] {
        for (const QString& p : parts) {
            QFile f(p);
            if (f.exists() && !f.remove()) error(QStringLiteral("Error cleaning up file ") + p + QStringLiteral(": ") + f.errorString());
        }
    };
    try {
        if (!parts_dir.isValid())
            throw std::runtime_error("임시 폴더를 만들 수 없습니다: " + parts_dir.errorString().toStdString());
        std::set<int> pause_after;
        if (ctx_.voice == QStringLiteral("alternating")) {
            int made = 0;
            for (const Piece& piece : split_passage_by_gender(passage)) {
                if (abandoned()) throw Abandoned{};
                if (piece.voice == QStringLiteral("pause")) {
                    // A pause marks the last part made so far, and a pause that comes before any
                    // part exists is dropped.
                    if (made > 0) pause_after.insert(made - 1);
                    continue;
                }
                if (piece.text.trimmed().isEmpty()) continue;
                // Parts are numbered by made, so a failed piece leaves no gap between the part
                // indexes that pause_after refers to and the positions in parts.
                if (auto p = save_speech_to_file(piece.text, made, parts_dir.path(), piece.voice, piece.kind)) {
                    parts.push_back(*p);
                    ++made;
                }
            }
        } else {
            // Any other voice splits the passage on blank lines and regroups the paragraphs by
            // length, and every group is spoken in the chosen voice.
            const QStringList groups = create_batches(passage.trimmed().split(QStringLiteral("\n\n")));
            for (qsizetype i = 0; i < groups.size(); ++i) {
                if (abandoned()) throw Abandoned{};
                if (groups[i].trimmed().isEmpty()) continue;
                // Here the index is the group's, so a skipped group leaves a gap in the file
                // names; pause_after stays empty on this road.
                if (auto p = save_speech_to_file(groups[i], static_cast<int>(i), parts_dir.path(), ctx_.voice,
                                                 QStringLiteral("normal")))
                    parts.push_back(*p);
            }
        }
        if (abandoned()) throw Abandoned{};
        // When every piece failed or was blank, the passage fails here instead of writing an empty
        // file.
        if (parts.empty()) throw std::runtime_error("No audio files were created");
        join_parts(parts, pause_after, speech_file_path);
    } catch (const Abandoned&) {
        cleanup();
        throw;
    } catch (const std::exception& e) {
        // The error is logged here and rethrown, so process_tts_sheet returns its message and ends
        // the sheet.
        error(QStringLiteral("Audio combination error: ") + QString::fromUtf8(e.what()));
        cleanup();
        throw;
    }
    cleanup();
}

void AudioRoad::join_parts(const std::vector<QString>& parts, const std::set<int>& pause_after, const QString& out) {
    std::vector<float> joined;
    int rate = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (abandoned()) throw Abandoned{};
        audio::Samples s = audio::decode_file(parts[i]);
        // The first part's sample rate is used for every gap and for the encoding.
        if (i == 0) rate = s.rate;
        std::vector<float> piece = audio::trim_silence(s.data);
        audio::normalize_volume(piece);
        joined.insert(joined.end(), piece.begin(), piece.end());
        // A part marked in pause_after gets the longer pause even when it is the last one.
        // Otherwise the short gap goes only between parts, never after the last.
        if (pause_after.count(static_cast<int>(i))) {
            const auto gap = audio::create_silence(kPauseAfterDirections, rate);
            joined.insert(joined.end(), gap.begin(), gap.end());
        } else if (i + 1 < parts.size()) {
            const auto gap = audio::create_silence(kPauseBetweenPieces, rate);
            joined.insert(joined.end(), gap.begin(), gap.end());
        }
    }
    if (abandoned()) throw Abandoned{};
    // Abandonment is checked on both sides of the encoding, so a forced stop writes nothing.
    const QByteArray mp3 = audio::encode_mp3(joined, rate);
    if (abandoned()) throw Abandoned{};
    // written whole beside the target under our temporary name and renamed over it only when
    // every write and the close succeeded: a full disk keeps the old file and fails the run.
    // What a killed write of an earlier process left in that folder goes first.
    atomic_file::remove_stale_temporaries_once(QFileInfo(out).absolutePath());
    QString why;
    if (!atomic_file::write(out, mp3, atomic_file::Readers::AsBefore, &why))
        throw std::runtime_error((QStringLiteral("MP3 파일을 저장할 수 없습니다: ") + out + QStringLiteral(": ") + why).toStdString());
}

std::optional<QString> AudioRoad::save_speech_to_file(const QString& text, int index, const QString& dir,
                                                       const QString& voice, const QString& kind) {
    if (abandoned()) throw Abandoned{};
    std::shared_ptr<speech::SpeechClient> client = slot_.get();
    // The client is fetched on first need with the account token and kept in the slot for later
    // pieces and runs. A failed fetch stores nothing, so the next piece tries again.
    if (!client) {
        client = speech::get_openai_key(ctx_.user_token, [this](const QString& m) { info(m); });
        if (client) slot_.set(client);
    }
    if (abandoned()) throw Abandoned{};
    if (!client) {
        info(QStringLiteral("Failed to initialize OpenAI client. 관리자에게 문의하세요"));
        return std::nullopt;
    }
    speech::SpeechRequest request;
    request.voice = voice;
    request.input = text;
    // The directions piece ignores the options file. Every other piece rereads it, so an edit
    // takes effect from the next piece on.
    if (kind == QStringLiteral("directions")) {
        request.model = speech::kDefaultModel;
        request.speed = 1.0;
        request.instructions = kDirectionsInstructions;
    } else {
        QString why;
        const TtsOptions o = load_tts_options(&why);
        if (!why.isEmpty()) error(QStringLiteral("Error loading TTS options: ") + why);
        request.model = o.model;
        request.speed = o.speed;
        // Blank instructions are cleared, so speech_body sends none.
        request.instructions = o.instructions.trimmed().isEmpty() ? QString() : o.instructions;
    }
    std::string mp3;
    try {
        mp3 = client->create_speech(request);
    } catch (const speech::SpeechError& e) {
        // A failure is logged field by field and the piece is skipped; only abandonment unwinds.
        if (abandoned()) throw Abandoned{};
        error(QStringLiteral("Error type: ") + e.kind());
        error(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
        if (e.has_response()) {
            error(QStringLiteral("Response status: ") + (e.status() ? QString::number(e.status()) : QStringLiteral("N/A")));
            error(QStringLiteral("Response text: ") + (e.body().isEmpty() ? QStringLiteral("N/A") : e.body()));
        }
        return std::nullopt;
    }
    if (abandoned()) throw Abandoned{};
    const QString path = QDir(dir).filePath(QStringLiteral("speech_part_%1.mp3").arg(index));
    QFile f(path);
    // A failed open or a short write removes the partial file, so join_parts never decodes a
    // truncated part.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(mp3.data(), static_cast<qint64>(mp3.size())) != static_cast<qint64>(mp3.size())) {
        error(QStringLiteral("File operation error: ") + f.errorString());
        f.close();
        QFile::remove(path);
        return std::nullopt;
    }
    f.close();
    // The part counts only if its file is still there after closing.
    return QFileInfo::exists(path) ? std::optional<QString>(path) : std::nullopt;
}

}  // namespace tts
