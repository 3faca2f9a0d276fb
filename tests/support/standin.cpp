#include "support/standin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "platform/http_client.h"
#include "support/test_support.h"

namespace testing_support {

StandinReply StandinReply::json(int status, nlohmann::json body) {
    StandinReply r;
    r.status = status;
    r.json_body = std::move(body);
    return r;
}

StandinReply StandinReply::text(int status, std::string body, std::string content_type) {
    StandinReply r;
    r.status = status;
    r.raw_body = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

StandinReply StandinReply::malformed_json(int status) {
    StandinReply r;
    r.status = status;
    r.malformed = true;
    return r;
}

StandinReply StandinReply::endless_stream(std::string piece, std::string content_type) {
    StandinReply r;
    r.raw_body = std::move(piece);
    r.content_type = std::move(content_type);
    r.endless = true;
    return r;
}

StandinReply StandinReply::dropped() {
    StandinReply r;
    r.drop = true;
    // A non-null body, so to_wire() sends it under "json" rather than "body".
    r.json_body = {{"result", "this reply never arrives whole"}};
    return r;
}

nlohmann::json StandinReply::to_wire() const {
    nlohmann::json j = {{"status", status}, {"times", times}};
    // A null json_body sends raw_body under "body" even when it is empty; endless_stream() with no
    // piece therefore sends "", which the server fills as the header describes.
    if (!json_body.is_null())
        j["json"] = json_body;
    else
        j["body"] = raw_body;
    // Only fields off their defaults are sent, so the server's defaults apply to the rest; an
    // empty content_type leaves the choice to the server.
    if (!content_type.empty()) j["content_type"] = content_type;
    if (delay_ms) j["delay_ms"] = delay_ms;
    if (held) j["held"] = true;
    if (malformed) j["malformed"] = true;
    if (drop) j["drop"] = true;
    if (endless) j["endless"] = true;
    // Headers go as a JSON object, so a name added twice keeps only its last value.
    if (!headers.empty()) {
        nlohmann::json h = nlohmann::json::object();
        for (const auto& [k, v] : headers) h[k] = v;
        j["headers"] = h;
    }
    return j;
}

QString StandinServer::program() { return QDir(binary_dir()).filePath(QStringLiteral("bin/standin_server")); }

StandinServer::StandinServer() : process_(std::make_unique<QProcess>()) {
    process_->setProgram(program());
    process_->setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-with-parent")});
    process_->start();
    // If the child never starts, port_ stays 0: running() is false and every control call returns
    // null without sending anything.
    if (!process_->waitForStarted(kPatienceMs)) return;
    // The first line names the port.
    static const QRegularExpression re(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // Reads until a whole first line has arrived or the patience runs out, 200 ms per wait; it
    // gives up early when nothing came and the child is no longer running.
    while (t.elapsed() < kPatienceMs && !out.contains('\n')) {
        if (!process_->waitForReadyRead(200) && process_->state() != QProcess::Running) break;
        out += process_->readAllStandardOutput();
    }
    auto m = re.match(QString::fromUtf8(out));
    if (!m.hasMatch()) return;
    port_ = m.captured(1).toInt();
    // Answers?
    while (t.elapsed() < kPatienceMs) {
        bool ok = false;
        control("GET", "/__standin/health", nullptr, &ok);
        if (ok) return;
        QThread::msleep(20);
    }
    port_ = 0;
}

StandinServer::~StandinServer() { stop(); }

bool StandinServer::running() const { return process_ && process_->state() == QProcess::Running && port_ > 0; }

QString StandinServer::base_url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QByteArray StandinServer::output() const {
    // Reading drains the process's buffer, so the text is kept in err_; each call returns
    // everything written so far, not only what is new.
    if (process_) err_ += process_->readAllStandardError();
    return err_;
}

void StandinServer::stop() {
    // Asks the child to end, then kills it after 5 s; its last stderr is collected afterwards so
    // output() still shows it once the server has stopped.
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
    err_ += process_->readAllStandardError();
}

nlohmann::json StandinServer::control(const std::string& method, const std::string& path, const nlohmann::json& body,
                                      bool* ok) const {
    *ok = false;
    // With no port nothing is sent; *ok was cleared first, so every early return reports failure.
    if (port_ <= 0) return nullptr;
    try {
        http::Client client(std::make_shared<http::CurlTransport>());
        http::Request req;
        req.method = method;
        req.url = base_url_std() + path;
        // Both timeouts are kPatienceMs / 1000 = 60 seconds.
        req.timeouts = http::Timeouts::seconds(kPatienceMs / 1000, kPatienceMs / 1000);
        // Only POST sends the body; GET callers pass null.
        if (method == "POST") {
            req.headers = {{"Content-Type", "application/json"}};
            req.body = body.dump();
        }
        http::Response r = client.send(req);
        *ok = r.status == 200;
        return r.json_or_discarded();
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool StandinServer::script(const std::string& route, const std::vector<StandinReply>& replies) {
    nlohmann::json wire = nlohmann::json::array();
    for (const auto& r : replies) wire.push_back(r.to_wire());
    bool ok = false;
    // The route gets the whole list at once, in the order given.
    control("POST", "/__standin/script", {{"route", route}, {"replies", wire}}, &ok);
    return ok;
}

bool StandinServer::configure(const nlohmann::json& patch) {
    bool ok = false;
    control("POST", "/__standin/config", patch, &ok);
    return ok;
}

bool StandinServer::release() {
    bool ok = false;
    control("POST", "/__standin/release", nlohmann::json::object(), &ok);
    return ok;
}

bool StandinServer::reset() {
    bool ok = false;
    control("POST", "/__standin/reset", nlohmann::json::object(), &ok);
    return ok;
}

nlohmann::json StandinServer::requests(const std::string& route) const {
    bool ok = false;
    std::string path = "/__standin/requests";
    // The route travels URL-encoded as a query parameter; an empty route asks for the requests of
    // every path.
    if (!route.empty()) path += "?route=" + http::url_encode(route);
    nlohmann::json j = control("GET", path, nullptr, &ok);
    // A failed call or a reply that is not an array gives an empty array, so callers can always
    // iterate.
    return ok && j.is_array() ? j : nlohmann::json::array();
}

// Each variable's old value and whether it was set at all are saved before it is overwritten, so
// the destructor can tell an unset variable from an empty one and unset it again.
StandinServer::EnvScope::EnvScope(const QString& url)
    : old_base_(qgetenv("TOLVEX_BASE_URL")),
      old_account_(qgetenv("TOLVEX_ACCOUNT_URL")),
      had_base_(qEnvironmentVariableIsSet("TOLVEX_BASE_URL")),
      had_account_(qEnvironmentVariableIsSet("TOLVEX_ACCOUNT_URL")),
      old_speech_(qgetenv("TOLVEX_SPEECH_URL")),
      had_speech_(qEnvironmentVariableIsSet("TOLVEX_SPEECH_URL")) {
    qputenv("TOLVEX_BASE_URL", url.toUtf8());
    qputenv("TOLVEX_ACCOUNT_URL", url.toUtf8());
    qputenv("TOLVEX_SPEECH_URL", (url + QStringLiteral("/v1/audio/speech")).toUtf8());
    old_plantuml_ = qgetenv("TOLVEX_PLANTUML_URL");
    had_plantuml_ = qEnvironmentVariableIsSet("TOLVEX_PLANTUML_URL");
    qputenv("TOLVEX_PLANTUML_URL", (url + QStringLiteral("/plantuml")).toUtf8());
}

StandinServer::EnvScope::EnvScope(EnvScope&& other) noexcept
    : active_(other.active_),
      old_base_(other.old_base_),
      old_account_(other.old_account_),
      had_base_(other.had_base_),
      had_account_(other.had_account_),
      old_speech_(other.old_speech_),
      had_speech_(other.had_speech_) {
    old_plantuml_ = other.old_plantuml_;
    had_plantuml_ = other.had_plantuml_;
    // The moved-from scope is made inactive, so only the new owner puts the variables back.
    other.active_ = false;
}

StandinServer::EnvScope::~EnvScope() {
    // A moved-from scope restores nothing.
    if (!active_) return;
    if (had_base_)
        qputenv("TOLVEX_BASE_URL", old_base_);
    else
        qunsetenv("TOLVEX_BASE_URL");
    if (had_account_)
        qputenv("TOLVEX_ACCOUNT_URL", old_account_);
    else
        qunsetenv("TOLVEX_ACCOUNT_URL");
    if (had_speech_)
        qputenv("TOLVEX_SPEECH_URL", old_speech_);
    else
        qunsetenv("TOLVEX_SPEECH_URL");
    if (had_plantuml_)
        qputenv("TOLVEX_PLANTUML_URL", old_plantuml_);
    else
        qunsetenv("TOLVEX_PLANTUML_URL");
}

}  // namespace testing_support
