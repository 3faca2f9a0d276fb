// The client side of the generation protocol: the one-passage request fetch_result
// (POST /process_passage) with its status table, retries, waits and silent re-sign-in, the
// review window's two requests (POST /process_재해설, /process_추가선지), the kept
// connection with reset_session, and stop_everything.
//
// The client is widget-free: each caller hands it one PassageRequest (what the request is
// about, the paraphrase settings of the caller's selection and a mock-exam row's override);
// the session and the UI come through its ClientHost, which the main frame installs. Boxes
// and widget changes are posted to the UI thread with ui_poster() (to the client's own
// receiver, gone with the client); waits go through a Sleeper.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/http_client.h"
#include "platform/json_store.h"
#include "platform/ui_poster.h"

class Sleeper;

namespace generation {

// The outcome of one single-passage request. Giving up gives {nullopt, false, false, ""}.
struct FetchOutcome {
    std::optional<QString> result;
    bool premadedata_flag = false;
    bool paraphrased_flag = false;
    QString paraphrased_passage;
};

// What the signed-in session lends each request (read anew for every attempt).
struct SessionSnapshot {
    QString username;
    QString user_token;
    QStringList user_role;
};

// One single-passage request as its caller means it. The session lends the user's name,
// token and roles; the `option` object is read from the options file at every attempt.
struct PassageRequest {
    QString sheet_type;  // sent as it stands ("빈칸추론_Hard", "동형문제", "추론_Hard_실모")
    QString passage_id;  // the body's `title`
    QString passage;
    std::optional<QString> custom_prompt;
    QString ai;
    // The paraphrase settings of every type (a RunSelection's `transformation_settings`);
    // an absent or empty entry for the request's type falls back to the options file.
    ojson transformation_settings = ojson::object();
    // A mock-exam row's override {storage_key, raw}: laid over the option object and the
    // paraphrase settings when its storage_key is the request's.
    std::optional<ojson> override_raw{};
};

// What the client asks of the program around it. session and silent_relogin run on the
// requesting (worker) thread; the client posts show_warning and end_busy_widgets to the UI
// thread. The client holds its host shared: a worker may keep the client after the window
// that made it is gone, so a host that reaches a window checks that it is still there.
class ClientHost {
public:
    virtual ~ClientHost() = default;
    // The UserSession as it is now.
    virtual SessionSnapshot session() = 0;
    // Signs in again without asking; true when a new token is in place.
    virtual bool silent_relogin() = 0;
    // A warning box; the requesting worker waits until it is closed.
    virtual void show_warning(const QString& title, const QString& text) = 0;
    // The widget side of ending a busy state (progress bar stopped and 0, STOP disabled,
    // run buttons refreshed).
    virtual void end_busy_widgets() = 0;
};

class GenerationClient {
public:
    // session_transport: the kept connection of fetch_result (default: make_transport()).
    // review_transports: makes the fresh connection of each review request (default:
    // http::make_transport). sleeper: default_sleeper() when null.
    // host: never null.
    explicit GenerationClient(std::shared_ptr<ClientHost> host, std::shared_ptr<http::Transport> session_transport = nullptr,
                              std::function<std::shared_ptr<http::Transport>()> review_transports = nullptr,
                              std::shared_ptr<Sleeper> sleeper = nullptr);

    // Blocks the calling (worker) thread through all attempts. With end_busy_on_give_up the
    // busy state is ended as stop_everything does when the request gives up (for callers
    // outside a run, such as the review window's re-make).
    FetchOutcome fetch_result(const PassageRequest& request, bool end_busy_on_give_up = false);

    // One attempt each; the final_result text, or nullopt on failure (a final_result that
    // is no text included).
    std::optional<QString> fetch_result_재해설(const QString& sheet_type, const QString& passage_id,
                                              const QString& passage, const QString& question,
                                              const QString& answer, const QString& explanation);
    std::optional<QString> fetch_result_추가선지(const QString& sheet_type, const QString& passage_id,
                                               const QString& passage, const QString& question,
                                               const QString& answer, const QString& explanation);

    // Ends a busy state: processing_flag cleared, the widget side posted to the UI thread.
    void stop_everything();
    // Closes the kept connection; the next request opens a new one.
    void reset_session();

    int request_count() const { return request_count_; }
    // The last single-road option object (emptied at the start of every request).
    ojson make_questions_options() const;

    // The PassageRequest body for one attempt (public for tests).
    ojson build_passage_request(const PassageRequest& request);

    // The session as the host gives it now, and its renewal without asking (false when it
    // failed).
    SessionSnapshot session() const;
    bool silent_relogin();

    // Time-outs: a generation may take minutes; the review requests get a few minutes.
    void set_generation_timeouts(http::Timeouts t) { generation_timeouts_ = t; }
    void set_review_timeouts(http::Timeouts t) { review_timeouts_ = t; }
    static http::Timeouts default_generation_timeouts();  // connect 30 s, total 600 s
    static http::Timeouts default_review_timeouts();      // connect 30 s, total 300 s
    // The most a generation or review reply may bring: one passage's texts (each under a
    // cell's 32,767 characters) with room to spare.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{8} << 20;

private:
    // How one attempt of fetch_result ended: with its outcome, in another attempt, or by
    // giving up.
    struct Step {
        enum Kind { Done, Retry, GiveUp } kind;
        FetchOutcome outcome = {};
    };
    // The option object of a type as the options file holds it (empty for a type without
    // options), kept as the last one asked (make_questions_options).
    ojson type_options(const QString& base_type);
    Step attempt_passage(const PassageRequest& request, int attempt, Sleeper& sleeper);
    Step no_usable_reply(const QString& description, bool connection, int attempt, Sleeper& sleeper);
    // By the reply's status: 200; 429/500/502/503; 888; 401; any other.
    Step read_result_reply(const http::Response& r, const QString& passage_id, int attempt, Sleeper& sleeper);
    Step read_busy_reply(const http::Response& r, int attempt, Sleeper& sleeper);
    Step read_policy_refusal(const http::Response& r, int attempt, Sleeper& sleeper);
    Step after_expired_token(int attempt);
    Step read_other_reply(const http::Response& r, int attempt, Sleeper& sleeper);

    std::optional<QString> review_request(const char* path, const QString& sheet_type, const QString& passage_id,
                                          const QString& passage, const QString& question, const QString& answer,
                                          const QString& explanation);
    http::Headers auth_headers() const;

    std::shared_ptr<ClientHost> host_;
    http::Client client_;
    std::function<std::shared_ptr<http::Transport>()> review_transports_;
    std::shared_ptr<Sleeper> sleeper_;
    std::atomic<int> request_count_{0};
    mutable std::mutex m_;
    ojson make_questions_options_ = ojson::object();
    http::Timeouts generation_timeouts_ = default_generation_timeouts();
    http::Timeouts review_timeouts_ = default_review_timeouts();
    PostReceiver posts_;
};

}  // namespace generation
