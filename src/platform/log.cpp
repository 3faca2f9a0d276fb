/*
 * Named loggers live in a process-wide registry that is never destroyed. The root logger, with the
 * empty name, supplies the level and extra sinks for the others. A record below its logger's
 * effective level is dropped. Otherwise it goes to the logger's own sinks, then to the root's,
 * then as one line "LEVEL:name:message" to the test writer when one is set, else to the stream
 * basic_config opened, and nowhere before that. g_mutex guards sink lists, registry lookups and
 * the root writer, but sinks run outside it.
 */
#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define tvx_dup _dup
#define tvx_fdopen _fdopen
#else
#include <unistd.h>
#define tvx_dup dup
#define tvx_fdopen fdopen
#endif

namespace logging {

QString level_name(Level level) {
    switch (level) {
    case Level::Debug: return QStringLiteral("DEBUG");
    case Level::Info: return QStringLiteral("INFO");
    case Level::Warning: return QStringLiteral("WARNING");
    case Level::Error: return QStringLiteral("ERROR");
    case Level::Critical: return QStringLiteral("CRITICAL");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("LEVEL");
}

namespace {

std::mutex g_mutex;  // guards the registry, sinks and the root writer
FILE* g_root_stream = nullptr;
bool g_configured = false;
std::function<void(const QString&)> g_test_writer;

class LoggerImpl;
LoggerImpl* root_logger();

class LoggerImpl final : public Logger {
public:
    explicit LoggerImpl(QString name) : name_(std::move(name)) {}
    const QString& name() const override { return name_; }
    void set_level(Level level) override { level_.store(static_cast<int>(level)); }
    Level effective_level() const override {
        // Level 0 means unset. A named logger without its own level follows the root's current
        // level, and a root without one uses Warning.
        int own = level_.load();
        if (own != 0) return static_cast<Level>(own);
        if (this == root_logger()) return Level::Warning;
        return root_logger()->effective_level();
    }
    int add_sink(Sink sink) override {
        std::lock_guard lock(g_mutex);
        int id = ++next_id_;
        // Sinks are held by shared_ptr, so a log call that already copied one keeps it alive even
        // if remove_sink erases it meanwhile.
        sinks_.push_back({id, std::make_shared<Sink>(std::move(sink))});
        return id;
    }
    void remove_sink(int id) override {
        std::lock_guard lock(g_mutex);
        std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
    }
    void log(Level level, const QString& message) override {
        // The level check needs no lock, because level_ is atomic.
        if (static_cast<int>(level) < static_cast<int>(effective_level())) return;
        Record rec{level, name_, message};
        std::vector<std::shared_ptr<Sink>> sinks;
        {
            std::lock_guard lock(g_mutex);
            for (auto& s : sinks_) sinks.push_back(s.second);
            if (this != root_logger())
                for (auto& s : root_logger()->sinks_) sinks.push_back(s.second);
        }
        for (auto& s : sinks) (*s)(rec);
        write_root(rec);
    }

private:
    static void write_root(const Record& rec) {
        std::lock_guard lock(g_mutex);
        // For example, an Error from "net" with message "x" becomes "ERROR:net:x", and the root
        // logger shows as "root".
        QString line = level_name(rec.level) + u':' + (rec.logger.isEmpty() ? QStringLiteral("root") : rec.logger) +
                       u':' + rec.message;
        if (g_test_writer) {
            g_test_writer(line);
            return;
        }
        // Before basic_config, sinks still receive records but no line is written.
        if (!g_configured || !g_root_stream) return;
        QByteArray bytes = line.toUtf8();
        bytes.append('\n');
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), g_root_stream);
        // Each line is flushed at once, so it is out even if the process ends right after.
        std::fflush(g_root_stream);
    }

    QString name_;
    std::atomic<int> level_{0};
    int next_id_ = 0;
    std::vector<std::pair<int, std::shared_ptr<Sink>>> sinks_;
};

// Every logger, for the whole process: never destroyed, so that a record written at the very
// end (an exit handler, a worker the end still waits for) finds its logger whatever was made
// first.
std::map<QString, std::unique_ptr<LoggerImpl>>& registry() {
    static auto& r = *new std::map<QString, std::unique_ptr<LoggerImpl>>;
    return r;
}

LoggerImpl* root_logger() {
    // Built once under thread-safe static initialisation, and entered in the registry under the
    // empty name.
    static LoggerImpl* root = [] {
        auto p = std::make_unique<LoggerImpl>(QString());
        auto* raw = p.get();
        registry().emplace(QString(), std::move(p));
        return raw;
    }();
    return root;
}

}  // namespace

Logger& get(const QString& name) {
    if (name.isEmpty()) return *root_logger();
    // Makes sure the root exists, with its registry entry, before any named logger is added.
    root_logger();
    std::lock_guard lock(g_mutex);
    auto& r = registry();
    auto it = r.find(name);
    // A name seen before returns the same logger. Loggers are never removed, so references from
    // get stay valid.
    if (it == r.end()) it = r.emplace(name, std::make_unique<LoggerImpl>(name)).first;
    return *it->second;
}

void basic_config(Level level) {
    std::lock_guard lock(g_mutex);
    // Only the first call takes effect. Later calls ignore their level, and set_level changes it
    // afterwards.
    if (g_configured) return;
    g_configured = true;
    root_logger()->set_level(level);
    // keep the stream the process started with, even if fd 2 is redirected later
    int fd = tvx_dup(2);
    // If dup or fdopen fails, the root writes to stderr itself.
    g_root_stream = fd >= 0 ? tvx_fdopen(fd, "w") : stderr;
    if (!g_root_stream) g_root_stream = stderr;
}

void set_root_writer_for_tests(std::function<void(const QString& line)> writer) {
    std::lock_guard lock(g_mutex);
    g_test_writer = std::move(writer);
}

}  // namespace logging
