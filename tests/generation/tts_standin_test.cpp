// The 음성파일 audio road in whole runs against the stand-in server over real HTTP: the key,
// the speech requests, the joined MP3 read back with libsndfile, the existing-file choices,
// the failures that end the run and the forced stop.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

#include "core/app_state.h"
#include "generation/run_control.h"
#include "generation/run_driver.h"
#include "generation/speech_client.h"
#include "generation/tts_audio.h"
#include "platform/audio/audio_samples.h"
#include "platform/errno_text.h"
#include "platform/ui_poster.h"
#include "platform/xlsx/workbook.h"
#include "support/log_capture.h"
#include "support/null_run_view.h"
#include "support/run_fakes.h"
#include "support/standin.h"
#include "support/test_support.h"

using testing_support::StandinReply;
using Lines = testing_support::LogCapture;
using NullView = testing_support::NullRunView;
using testing_support::StandinServer;
using namespace tts;

namespace {

constexpr const char* kKey = "sk-standin-speech-key";
// the stand-in's tone: 0.25 s + 0.002 s per character; trimming keeps 1024 samples each side
double piece_seconds(const QString& text) { return 0.25 + 0.002 * text.toUcs4().size() + 2048.0 / 24000; }

// Fixture for full 음성파일 runs: each test gets its own home folder with an "out" folder for the MP3s
// and a "tmp" folder that TMPDIR points to, so tmp_entries() can show whether a run left
// temporaries behind.
class TtsStandinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp stops the test when the test server did not start, before any run is
        // attempted.
        ASSERT_TRUE(server.running());
        // The server accepts "tok" as a generation token, the same value account_token starts
        // with, so the run's session passes.
        server.configure({{"generation", {{"tokens", {"tok"}}}}});
        // Installs an ImmediateUiPoster as the UI poster for the whole test; TearDown sets it back
        // to null.
        set_ui_poster(std::make_shared<ImmediateUiPoster>());
        QDir(home.path()).mkpath("out");
        QDir(home.path()).mkpath("tmp");
        out = QDir(home.path()).filePath("out");
        // The old TMPDIR is kept so TearDown can restore it after the test points the run's
        // temporaries into home/tmp.
        old_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QDir(home.path()).filePath("tmp").toUtf8());
    }
    void TearDown() override {
        // Undoes SetUp in reverse and clears any shortened speech or key time-outs, so one test's
        // time-out settings do not carry into the next test.
        set_ui_poster(nullptr);
        qputenv("TMPDIR", old_tmp);
        speech::set_speech_timeouts_for_tests({});
    }

    // A run of 음성파일 over the passages (id, text) with that voice.
    void run(const std::vector<std::pair<QString, QString>>& passages, const QString& voice,
             std::shared_ptr<RunToken> token = std::make_shared<RunToken>()) {
        // Builds the input workbook on disk: one row per passage in sheet 대기열, with the id in
        // column 1 and the text in column 2, in the order given.
        const QString path = QDir(home.path()).filePath("run.xlsx");
        auto wb = xlsx::Workbook::create("대기열");
        ojson ids = ojson::array();
        int r = 1;
        for (const auto& [id, text] : passages) {
            wb->sheet("대기열").set_text(r, 1, id);
            wb->sheet("대기열").set_text(r, 2, text);
            ids.push_back(id.toStdString());
            ++r;
        }
        wb->save_as(path);
        // The selection lists the same ids under 지문번호모음_자료제작, so every row written above is chosen
        // for the run.
        RunSelection sel = ojson::object();
        sel["지문번호모음_자료제작"] = ids;
        // Only the 음성파일_Normal material is switched on, with the given voice and the fixture's out
        // folder as the target.
        LiveSelection live;
        live.자료checked_var = true;
        live.자료checkbox_vars = {{"음성파일_Normal", true}};
        live.selected_voice = voice;
        live.tts_file_path = out;
        testing_support::FakeRunServices services;
        // The session carries account_token, so a test that clears the token makes the key fetch
        // fail for lack of a login.
        services.session_now = {"demo", account_token, {"subscriber"}};
        // The same slot is passed to every run in a test, so a speech client made in one run is
        // reused by the next; the key-failure test empties it between cases.
        services.speech_slot = slot;
        RunControl control(&view, {});
        RunDriver driver(control, token, services, window, sel, live);
        // The run is driven to its end before run() returns, so a test can check files, requests
        // and log lines right after the call.
        driver.process_excel_기본(path, false);
    }

    // Replaces the whole options file the run reads; the first test uses it to set the model,
    // speed and instructions that appear in the speech requests.
    void write_options(const QByteArray& json) {
        QFile f(state::OPTIONS_FILE());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }
    // Returns an empty array for a missing file, so comparing the result with "old" also catches a
    // file that was removed.
    static QByteArray file_bytes(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden is included so dot-named temporaries in the out folder are counted; sorting by name
    // fixes the order that the expected lists use.
    QStringList out_files() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Everything in TMPDIR, hidden entries included: an empty list means the run removed every
    // temporary it made there.
    QStringList tmp_entries() const {
        return QDir(QDir(home.path()).filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    testing_support::TempHome home;
    StandinServer server;
    // Initialised from server, so it must stay declared after server; it keeps the program pointed
    // at this server for the fixture's lifetime.
    StandinServer::EnvScope env = server.point_program_here();
    std::shared_ptr<speech::SpeechClientSlot> slot = std::make_shared<speech::SpeechClientSlot>();
    QString account_token = "tok";
    testing_support::RecordingRunEffects window;
    // References into the recording window: answers are used in order, one for each existing-file
    // question, asked records the file names that were asked about, and on_ask runs when a
    // question is asked.
    QList<FileExistsAnswer>& answers = window.answers;
    QStringList& asked = window.asked;
    std::function<void(const QString&)>& on_ask = window.on_ask;
    QString out;
    QByteArray old_tmp;
    NullView view;
};

// The directions line that opens the dialogue tests; it is spoken with its own voice, speed and
// instructions, followed by a 1.0 s pause.
const QString kDirections = QStringLiteral("십 오번. 대화를 듣고, 남자의 의견으로 가장 적절한 것을 고르시오");

}  // namespace

TEST_F(TtsStandinTest, OneVoiceAndDialogueRunsMakeOneTimedMp3PerPassage) {
    // Speed 1.25, the instructions and the model all show up word for word in the first speech
    // request below.
    write_options(R"({"last_ai": "gpt-5", "tts_speed": 1.25, "tts_instructions": "Read it calmly.", "tts_model": "gpt-4o-mini-tts"})");
    // the first passage: a long paragraph and a short one, two pieces of at most 7200 characters
    QString p1a;
    while (p1a.size() < 7150) p1a += QStringLiteral("Students in Seoul read many books every week. ");
    // Each added sentence is 46 characters, so the loop stops at 156 × 46 = 7176 and trimming
    // leaves 7175. With "\n\n" and p1b's 48 characters the passage is 7225, over the 7200 limit,
    // so it is split into two pieces at the paragraph break.
    p1a = p1a.trimmed();
    const QString p1b = QStringLiteral("Reading helps them think clearly and speak well.");
    const QString p2 = QStringLiteral("A short second passage.");
    Lines lines;
    run({{"23-03-고2-18", p1a + "\n\n" + p1b}, {"23-01", p2}}, "alloy");

    // Hyphens in ids become underscores in file names; the list is in name order, not in passage
    // order.
    EXPECT_EQ(out_files(), (QStringList{"23_01.mp3", "23_03_고2_18.mp3"}));
    const audio::Samples first = audio::decode_file(QDir(out).filePath("23_03_고2_18.mp3"));
    EXPECT_EQ(first.rate, 24000);
    // The pieces of one passage are joined with a 0.7 s gap, and each piece's length follows
    // piece_seconds to within 0.05 s.
    EXPECT_NEAR(first.seconds(), piece_seconds(p1a) + 0.7 + piece_seconds(p1b), 0.05);
    EXPECT_NEAR(audio::decode_file(QDir(out).filePath("23_01.mp3")).seconds(), piece_seconds(p2), 0.05);

    const auto sent = server.requests("/v1/audio/speech");
    // Three requests in all: two pieces for the first passage and one for the second.
    ASSERT_EQ(sent.size(), 3u);
    // The whole body is compared, so the request may hold no field beyond model, voice, input,
    // speed and instructions.
    EXPECT_EQ(sent[0]["json"], nlohmann::json::parse(R"({"model":"gpt-4o-mini-tts","voice":"alloy","input":")" +
                                                     p1a.toStdString() +
                                                     R"(","speed":1.25,"instructions":"Read it calmly."})"));
    EXPECT_EQ(sent[1]["json"]["input"], p1b.toStdString());
    EXPECT_EQ(sent[2]["json"]["input"], p2.toStdString());
    EXPECT_EQ(sent[2]["headers"]["authorization"], std::string("Bearer ") + kKey);
    // Only one key fetch serves both passages.
    EXPECT_EQ(server.requests("/get_openai_key").size(), 1u);  // the client is kept

    const QString done = QStringLiteral("●음성파일_Normal - 23-01 제작완료.\n-선택한 음성: alloy \n-경로: ") +
                         QDir(out).filePath("23_01.mp3");
    EXPECT_EQ(lines.count(done), 1);
    // Two "완료!" lines for the two passages, and one closing line for the run.
    EXPECT_EQ(lines.count("완료!"), 2);
    EXPECT_EQ(lines.count("★★★작업 완료!★★★"), 1);
    EXPECT_TRUE(tmp_entries().isEmpty()) << tmp_entries().join(", ").toStdString();

    // the dialogue under the alternating voice, with the same client
    server.reset();
    server.configure({{"generation", {{"tokens", {"tok"}}}}});
    const QString dialogue = kDirections + "\nM: I think we should leave early.\nW: That's a good idea.\nM: Let's meet at seven.";
    run({{"24-05", dialogue}}, "alternating");
    const auto d = server.requests("/v1/audio/speech");
    // Four requests: the directions plus the three dialogue lines.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["json"]["voice"], "alloy");
    EXPECT_EQ(d[0]["json"]["input"], kDirections.toStdString());
    // The directions are spoken at 1.0, not at the option's 1.25, which applies to the dialogue
    // lines.
    EXPECT_EQ(d[0]["json"]["speed"], 1.0);
    EXPECT_EQ(d[0]["json"]["instructions"], kDirectionsInstructions.toStdString());
    // The M lines go to verse and the W line to sage, and the "M: " prefix is removed from the
    // spoken input.
    EXPECT_EQ(d[1]["json"]["voice"], "verse");
    EXPECT_EQ(d[1]["json"]["input"], "I think we should leave early.");
    EXPECT_EQ(d[1]["json"]["speed"], 1.25);
    EXPECT_EQ(d[2]["json"]["voice"], "sage");
    EXPECT_EQ(d[3]["json"]["voice"], "verse");
    EXPECT_EQ(server.requests("/get_openai_key").size(), 0u);
    // 1.0 s of pause follows the directions and 0.7 s separates the dialogue lines.
    const double want = piece_seconds(kDirections) + 1.0 + piece_seconds("I think we should leave early.") + 0.7 +
                        piece_seconds("That's a good idea.") + 0.7 + piece_seconds("Let's meet at seven.");
    EXPECT_NEAR(audio::decode_file(QDir(out).filePath("24_05.mp3")).seconds(), want, 0.05);
    // Three files: the two from the first run plus 24_05.mp3.
    EXPECT_EQ(out_files().size(), 3);
    EXPECT_TRUE(tmp_entries().isEmpty());
    for (const QString& l : lines.messages()) EXPECT_FALSE(l.contains(kKey)) << l.toStdString();
}

TEST_F(TtsStandinTest, ExistingFilesNewNameApplyToAllAndClosedDialog) {
    const QString text = QStringLiteral("A passage to speak.");
    // "다른 이름으로 저장" when _1 is taken as well: _2
    for (const char* name : {"23_01.mp3", "23_01_1.mp3"}) {
        QFile f(QDir(out).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    answers = {{ExistingChoice::NewName, false}};
    Lines lines;
    run({{"23-01", text}}, "alloy");
    // Only the plain name is asked about; the taken _1 is passed over without a question.
    EXPECT_EQ(asked, QStringList{"23_01.mp3"});
    EXPECT_EQ(file_bytes(QDir(out).filePath("23_01.mp3")), "old");
    EXPECT_EQ(file_bytes(QDir(out).filePath("23_01_1.mp3")), "old");
    // A new name takes the first free suffix: _1 is taken, so the MP3 goes to _2.
    EXPECT_GT(audio::decode_file(QDir(out).filePath("23_01_2.mp3")).seconds(), 0.2);

    // "전체 적용" with "건너뛰기": asked once, later existing files skipped, new ones made
    asked.clear();
    // Skip is applied to all, so once the first question is answered, later existing files are
    // skipped without asking.
    answers = {{ExistingChoice::Skip, true}};
    // 23-01 and 23-01_1 both have existing files, while 23-02 does not and is made.
    run({{"23-01", text}, {"23-02", text}, {"23-01_1", text}}, "alloy");
    EXPECT_EQ(asked, QStringList{"23_01.mp3"});
    // lines lives for the whole test, but the first run skipped nothing, so each count here is
    // this run's alone.
    EXPECT_EQ(lines.count("Skipped creating speech file for 23-01"), 1);
    EXPECT_EQ(lines.count("Skipped creating speech file for 23-01_1"), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath("23_02.mp3")));
    EXPECT_EQ(file_bytes(QDir(out).filePath("23_01_1.mp3")), "old");

    // the dialog closed without a choice: skipped, and nothing applies to the next file
    asked.clear();
    // The close box is answered with apply_to_all set, yet 23_02.mp3 is still asked about, so a
    // closed dialog applies nothing further; the second answer overwrites that file.
    answers = {{ExistingChoice::None, true}, {ExistingChoice::Overwrite, false}};
    run({{"23-01", text}, {"23-02", text}}, "alloy");
    EXPECT_EQ(asked, (QStringList{"23_01.mp3", "23_02.mp3"}));
    // One skip line from the second run plus one from this run.
    EXPECT_EQ(lines.count("Skipped creating speech file for 23-01"), 2);
    EXPECT_EQ(file_bytes(QDir(out).filePath("23_01.mp3")), "old");
    EXPECT_TRUE(tmp_entries().isEmpty());
}

// An MP3 file gets the mode the workbook and the exports get: a new one the user's usual mode
// under the umask, an overwritten one the mode it had (not the owner-only temporary's).
TEST_F(TtsStandinTest, Mp3FilesGetTheModeOfTheOtherFilesWeWrite) {
    // Gives the permission bits as an octal string, or "none" when stat fails.
    auto mode_of = [](const QString& p) {  // in octal
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8).toStdString()
                                                                   : std::string("none");
    };
    const QString kept = QDir(out).filePath("23_02.mp3");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Set to 0664 so the check below shows that the overwritten file kept its own mode and did not
    // take the 640 that the umask gives.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0664), 0);
    answers = {{ExistingChoice::Overwrite, false}};
    // Under umask 027 a new file gets 0666 & ~027 = 0640; the old mask is put back right after the
    // run.
    const mode_t before = ::umask(027);
    run({{"23-01", QStringLiteral("A passage to speak.")}, {"23-02", QStringLiteral("Another one.")}}, "alloy");
    ::umask(before);
    // The workbook is saved by run() under the same mask, which gives the 640 the new MP3 must
    // match.
    EXPECT_EQ(mode_of(QDir(home.path()).filePath("run.xlsx")), "640");  // the workbook, written under that umask
    EXPECT_EQ(mode_of(QDir(out).filePath("23_01.mp3")), "640");
    EXPECT_GT(audio::decode_file(kept).seconds(), 0.2);
    EXPECT_EQ(mode_of(kept), "664");
}

TEST_F(TtsStandinTest, KeyFailuresGiveTheirLinesAndEndTheRun) {
    // Each case arranges one way for the key fetch to fail, after the loop has reset the shared
    // state.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString line;
    };
    // In the "not JSON" case the 300-character body is cut to its first 200 characters in the
    // logged line.
    const std::vector<Case> cases = {
        {"no account token", [this] { account_token.clear(); },
         "get_openai_key failed: user_token is None (not logged in)"},
        {"server error",
         [this] { server.script("/get_openai_key", StandinReply::json(500, {{"error", "boom"}})); },
         R"(Error fetching OpenAI key: 500 - {"error":"boom"})"},
        {"not JSON",
         [this] { server.script("/get_openai_key", StandinReply::text(502, std::string(300, 'x'))); },
         "Error fetching OpenAI key: 502 - " + QString(200, QLatin1Char('x'))},
        {"empty key", [this] { server.configure({{"speech", {{"api_key", ""}}}}); },
         "get_openai_key failed: Server returned empty API key"},
        {"time-out",
         [this] {
             // Only the key time-out is shortened; the key reply is held back, so the fetch gives
             // up with a time-out error.
             speech::SpeechTimeouts t;
             t.key = http::Timeouts::seconds(1, 0.5);
             speech::set_speech_timeouts_for_tests(t);
             server.script("/get_openai_key", StandinReply::json(200, {{"api_key", kKey}}).until_released());
         },
         "get_openai_key failed: Request timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server, token, time-outs and slot are reset, and the slot is emptied so each case
        // fetches the key again instead of reusing a client from an earlier case.
        server.reset();
        server.configure({{"generation", {{"tokens", {"tok"}}}}});
        account_token = "tok";
        speech::set_speech_timeouts_for_tests({});
        slot->set(nullptr);
        c.arrange();
        Lines lines;
        run({{"23-01", "First passage."}, {"23-02", "Second passage."}}, "alloy");
        const QStringList got = lines.messages();
        // Each line appears once even though two passages are queued, so the run ends at the key
        // failure instead of trying again for the second passage.
        EXPECT_EQ(got.count(c.line), 1) << got.join(" | ").toStdString();
        EXPECT_EQ(got.count("Failed to initialize OpenAI client. 관리자에게 문의하세요"), 1);
        EXPECT_EQ(got.count("Audio combination error: No audio files were created"), 1);
        EXPECT_EQ(got.count("Error: No audio files were created - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"), 1);
        // Nothing is spoken, saved or left in TMPDIR when the key cannot be had.
        EXPECT_EQ(server.requests("/v1/audio/speech").size(), 0u);
        EXPECT_TRUE(out_files().isEmpty());
        EXPECT_TRUE(tmp_entries().isEmpty());
    }
}

TEST_F(TtsStandinTest, FailingPiecesEndTheRunAndKeepEarlierFilesAndTheOverwrittenOne) {
    const QString text = QStringLiteral("Some words to speak.");
    // An existing 23_02.mp3 with known bytes, to show that a failed overwrite leaves it as it was.
    QFile old(QDir(out).filePath("23_02.mp3"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    // asked about 23_02 after 23_01 was made: the key is withdrawn, every piece fails with 401
    Lines lines;
    answers = {{ExistingChoice::Overwrite, false}};
    bool withdrawn = false;
    // Runs at the question about 23_02, after 23_01 was made: the server now expects a different
    // key, so the client's kept key gets 401 for every later piece.
    on_ask = [&](const QString&) {
        server.configure({{"speech", {{"api_key", "sk-another"}}}});
        withdrawn = true;
    };
    run({{"23-01", text}, {"23-02", text + " More."}, {"23-03", text}}, "alloy");
    EXPECT_TRUE(withdrawn);
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath("23_01.mp3")));
    // Overwrite was chosen, but with no piece spoken the old bytes stay.
    EXPECT_EQ(file_bytes(QDir(out).filePath("23_02.mp3")), "keep me");
    // The run ends at 23-02, so 23-03 is never made.
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath("23_03.mp3")));
    const QStringList got = lines.messages();
    // One error block only, so the run stopped after the first failed passage.
    EXPECT_EQ(got.count("Error type: AuthenticationError"), 1);
    EXPECT_EQ(got.count("Response status: 401"), 1);
    EXPECT_EQ(got.count("Error: No audio files were created - 관리자에게 에러 내용과 엑셀파일을 보내주세요)"), 1);
    for (const QString& l : got) EXPECT_FALSE(l.contains(kKey)) << l.toStdString();
    EXPECT_EQ(out_files(), (QStringList{"23_01.mp3", "23_02.mp3"}));
    EXPECT_TRUE(tmp_entries().isEmpty());
}

// A disk that fills while the joined MP3 is written (here the file-size limit, which stops
// a write the same way, part of it written; the speech pieces are smaller and get through):
// the good MP3 it was to replace keeps its bytes, no temporary stays in the folder, and the
// run ends with the failure, naming the file and the reason.
TEST_F(TtsStandinTest, AFullDiskWhileWritingTheMp3KeepsTheOldFileAndFailsTheRun) {
    // The directions plus 16 dialogue lines make 17 pieces per run.
    QString dialogue = kDirections;
    for (int i = 0; i < 8; ++i)
        dialogue += QStringLiteral("\nM: I think we should leave early today.\nW: That's a good idea, I agree.");
    run({{"24-05", dialogue}}, "alternating");
    const QString target = QDir(out).filePath("24_05.mp3");
    // The first run, made without a limit, gives the good MP3 that the second run tries to
    // overwrite.
    const QByteArray good = file_bytes(target);
    // Half the good file's size: large enough for each single piece and for the workbook, too
    // small for the joined MP3.
    const qint64 limit = good.size() / 2;  // the joined file does not fit; the pieces and the workbook do

    answers = {{ExistingChoice::Overwrite, false}};
    Lines lines;
    {
        // The size limit holds only inside this block, so it covers the second run and nothing
        // after it.
        const testing_support::FullDisk disk(static_cast<unsigned long long>(limit));
        run({{"24-05", dialogue}}, "alternating");
    }
    // 17 pieces in each of two runs make 34 requests.
    EXPECT_EQ(server.requests("/v1/audio/speech").size(), 34u);  // every piece was spoken, twice
    EXPECT_EQ(lines.messages().filter(QStringLiteral("File operation error")).size(), 0);  // the pieces fit
    const QByteArray now = file_bytes(target);
    EXPECT_TRUE(now == good) << "the old MP3 of " << good.size() << " bytes now holds " << now.size();
    EXPECT_EQ(out_files(), QStringList{"24_05.mp3"});
    EXPECT_TRUE(tmp_entries().isEmpty()) << tmp_entries().join(", ").toStdString();
    // The reason is the text for EFBIG, the error a write past the file-size limit gets.
    const QString why = QStringLiteral("MP3 파일을 저장할 수 없습니다: ") + target + QStringLiteral(": ") + errno_text(EFBIG);
    EXPECT_EQ(lines.count(QStringLiteral("Audio combination error: ") + why), 1) << lines.messages().join(" | ").toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("Error: ") + why + QStringLiteral(" - 관리자에게 에러 내용과 엑셀파일을 보내주세요)")), 1);
    // No success line of any kind is logged once the MP3 cannot be saved.
    EXPECT_EQ(lines.count(QStringLiteral("완료!")), 0);
    EXPECT_EQ(lines.messages().filter(QStringLiteral("제작완료")).size(), 0);
}

// A write of an MP3 killed before its rename leaves our marked temporary beside the MP3s:
// the next MP3 made into that folder removes it. Only ours that are older than the process
// go: a write of this process (newer) and another program's look-alike stay.
TEST_F(TtsStandinTest, TemporariesAKilledWriteLeftBesideTheMp3sGoWithTheNextMp3) {
    // Writes a small file under that name and, for a nonzero age, moves its modification time back
    // by that many days; age 0 keeps the current time, newer than the process.
    auto make = [&](const QString& name, int age_days) {
        const QString p = QDir(out).filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half an mp3");
        // Flushed before the time is set, so the buffered bytes are not written after the
        // backdating and do not move the time forward again.
        f.flush();
        if (age_days) f.setFileTime(QDateTime::currentDateTime().addDays(-age_days), QFileDevice::FileModificationTime);
        return p;
    };
    // Marked and older than the process, so it is removed.
    const QString left = make(QStringLiteral(".~23_01.mp3.tolvex-Ab12Cd"), 1);
    // Also removed, though it belongs to another MP3 name: the cleanup is not limited to the file
    // being written.
    const QString of_another_mp3 = make(QStringLiteral(".~old talk.mp3.tolvex-x9Y8z7"), 3);
    // Marked but new, so it stays.
    const QString ours_now = make(QStringLiteral(".~23_02.mp3.tolvex-Q1w2E3"), 0);
    // Same name and age as the first file but with a .tmp- suffix instead of the marker, so it
    // stays.
    const QString look_alike = make(QStringLiteral(".~23_01.mp3.tmp-Ab12Cd"), 1);
    run({{"23-01", QStringLiteral("A passage to speak.")}}, "alloy");
    EXPECT_GT(audio::decode_file(QDir(out).filePath("23_01.mp3")).seconds(), 0.2);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(of_another_mp3));
    EXPECT_TRUE(QFileInfo::exists(ours_now));
    EXPECT_TRUE(QFileInfo::exists(look_alike));
}

TEST_F(TtsStandinTest, ASpeechTimeOutIsAFailedPiece) {
    // Only the speech time-out is shortened; the key fetch keeps its normal time-out.
    speech::SpeechTimeouts t;
    t.speech = http::Timeouts::seconds(1, 0.5);
    speech::set_speech_timeouts_for_tests(t);
    // The held reply takes the first speech request and it times out; the second request is
    // answered with audio, as the expected file length shows.
    server.script("/v1/audio/speech", StandinReply::json(500, {{"error", "late"}}).until_released());
    Lines lines;
    // the first of two paragraph groups times out; the file is made from the second
    const QString a(7180, QLatin1Char('a'));
    const QString b = QStringLiteral("The second group is spoken.");
    run({{"23-01", a + "\n\n" + b}}, "alloy");
    const QStringList got = lines.messages();
    EXPECT_EQ(got.count("Error type: APITimeoutError"), 1);
    EXPECT_EQ(got.count("Error message: 요청 시간이 초과되었습니다."), 1);
    // A time-out has no response, so no status line is logged.
    EXPECT_EQ(got.filter("Response status").size(), 0);
    EXPECT_NEAR(audio::decode_file(QDir(out).filePath("23_01.mp3")).seconds(), piece_seconds(b), 0.05);
    // The single passage still counts as done, with one "완료!".
    EXPECT_EQ(lines.count("완료!"), 1);
}

TEST_F(TtsStandinTest, AnAbandonedRunWritesAsksAndLogsNothingMore) {
    // An existing 23_01.mp3, so the run asks before it speaks anything.
    QFile old(QDir(out).filePath("23_01.mp3"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    auto token = std::make_shared<RunToken>();
    Lines lines;
    int lines_at_ask = -1;
    // Overwrite for all would have covered 23-02 without a second question, but the stop comes
    // first.
    answers = {{ExistingChoice::Overwrite, true}};
    // Marks the run abandoned while the question is open and records how many lines had been
    // logged by then.
    on_ask = [&](const QString&) {
        token->abandoned = true;  // the forced stop, while the dialog is up
        lines_at_ask = static_cast<int>(lines.messages().size());
    };
    run({{"23-01", "First."}, {"23-02", "Second."}}, "alloy", token);
    EXPECT_EQ(asked.size(), 1);
    // Not one line is added after the question.
    EXPECT_EQ(static_cast<int>(lines.messages().size()), lines_at_ask);
    // The Overwrite answer is not carried out once the run is abandoned.
    EXPECT_EQ(file_bytes(old.fileName()), "old");
    EXPECT_EQ(out_files(), QStringList{"23_01.mp3"});
    // No piece is spoken: the question comes before any speech request.
    EXPECT_EQ(server.requests("/v1/audio/speech").size(), 0u);
    EXPECT_TRUE(tmp_entries().isEmpty());
}
