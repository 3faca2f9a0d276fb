// Runs driven by tests: services whose calls go to the test's functions (or through a real
// generation client and the program's batch request), and window effects that record what
// the run showed.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "generation/generation_client.h"
#include "generation/run_effects.h"
#include "generation/run_services.h"
#include "generation/tts_audio.h"

namespace testing_support {

// A generation client's host signed in as one fixed session, with no window: re-signing in
// fails and the client's boxes and widget changes go nowhere.
struct FixedSessionHost : generation::ClientHost {
    explicit FixedSessionHost(generation::SessionSnapshot s) : snapshot(std::move(s)) {}
    generation::SessionSnapshot session() override { return snapshot; }
    bool silent_relogin() override { return false; }
    void show_warning(const QString&, const QString&) override {}
    void end_busy_widgets() override {}
    generation::SessionSnapshot snapshot;
};

inline std::shared_ptr<generation::ClientHost> signed_in_as(const QString& user, const QString& token,
                                                            const QStringList& roles) {
    return std::make_shared<FixedSessionHost>(generation::SessionSnapshot{user, token, roles});
}

struct FakeRunServices : RunServices {
    // fetch_result: `fetch` when set, else through `client` when set, else a give-up.
    std::function<FetchOutcome(const generation::PassageRequest&)> fetch;
    generation::GenerationClient* client = nullptr;
    // post_batch: `post` when set, else the program's POST to /process_batch.
    std::function<BatchPostOutcome(const ojson& body, const QString& token)> post;
    // session: the client's when set, else this one.
    generation::SessionSnapshot session_now;
    std::function<bool()> relogin;  // none: the re-sign-in fails
    BatchProcessor* processor = nullptr;
    int min_size = 2;
    std::shared_ptr<speech::SpeechClientSlot> speech_slot = std::make_shared<speech::SpeechClientSlot>();
    // the mock-exam step (mocktest::process_excel_실모 where the test links it); none: skipped
    std::function<void(RunWorkbook&, bool, MocktestRun&)> mocktest;

    FetchOutcome fetch_result(const generation::PassageRequest& request) override {
        if (fetch) return fetch(request);
        return client ? client->fetch_result(request) : FetchOutcome{};
    }
    void reset_session() override {
        if (client) client->reset_session();
    }
    BatchPostOutcome post_batch(const ojson& body, const QString& token) override {
        return post ? post(body, token) : post_batch_request(body, token);
    }
    generation::SessionSnapshot session() override { return client ? client->session() : session_now; }
    bool silent_relogin() override { return relogin && relogin(); }
    BatchProcessor* batch_processor() override { return processor; }
    void apply_dynamic_batch_size(int size) override {
        if (processor) processor->set_batch_size(size);
    }
    int batch_min_size() override { return min_size; }
    speech::SpeechClientSlot& speech() override { return *speech_slot; }
    void process_excel_실모(RunWorkbook& book, bool 수동flag, MocktestRun& run) override {
        if (mocktest) mocktest(book, 수동flag, run);
    }
};

struct RecordingRunEffects : RunEffects {
    struct Box {
        QString kind, title, text;
    };
    // The file-exists question: the names asked, the answers given in turn (none left: the
    // dialog was closed) and what happens while it is open.
    QStringList asked;
    QList<tts::FileExistsAnswer> answers;
    std::function<void(const QString& final_file_name)> on_ask;

    std::vector<Box> boxes() const {
        std::lock_guard lock(m_);
        return boxes_;
    }
    int closed_make_questions() const {
        std::lock_guard lock(m_);
        return closed_;
    }

    void show_box(const QString& kind, const QString& title, const QString& text) override {
        std::lock_guard lock(m_);
        boxes_.push_back({kind, title, text});
    }
    void reload_table(const QString&) override {}
    void show_sheet(const QString&) override {}
    void refresh_sheet_selector() override {}
    void workbook_saved(const QString&, const file_version::Written&) override {}
    void close_make_questions_window() override {
        std::lock_guard lock(m_);
        ++closed_;
    }
    tts::FileExistsAnswer ask_file_exists(const QString& final_file_name) override {
        asked << final_file_name;
        if (on_ask) on_ask(final_file_name);
        return answers.isEmpty() ? tts::FileExistsAnswer{} : answers.takeFirst();
    }

private:
    mutable std::mutex m_;
    std::vector<Box> boxes_;
    int closed_ = 0;
};

}  // namespace testing_support
