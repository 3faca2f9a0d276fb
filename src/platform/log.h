// A small logging facility: named loggers with levels, sinks per logger, and one root
// handler on the standard error stream the process started with. A record logged on a
// logger goes to that logger's sinks and then to the root's handler.
#pragma once

#include <QString>
#include <functional>

namespace logging {

enum class Level { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

QString level_name(Level level);

struct Record {
    Level level;
    QString logger;
    QString message;
};

using Sink = std::function<void(const Record&)>;

class Logger {
public:
    virtual ~Logger() = default;
    virtual const QString& name() const = 0;
    // A logger without a level of its own takes the root's.
    virtual void set_level(Level level) = 0;
    virtual Level effective_level() const = 0;
    virtual int add_sink(Sink sink) = 0;
    virtual void remove_sink(int id) = 0;
    virtual void log(Level level, const QString& message) = 0;

    void debug(const QString& m) { log(Level::Debug, m); }
    void info(const QString& m) { log(Level::Info, m); }
    void warning(const QString& m) { log(Level::Warning, m); }
    void error(const QString& m) { log(Level::Error, m); }
    void critical(const QString& m) { log(Level::Critical, m); }
};

// The logger of that name ("" is the root), created on first use; lives for the process.
Logger& get(const QString& name);

// Gives the root logger its level and one handler writing "LEVEL:name:message" lines to the
// standard error stream as it is now (kept even when stderr is redirected later). Only the
// first call has an effect.
void basic_config(Level level);

// For tests: the root handler writes to this function instead of stderr.
void set_root_writer_for_tests(std::function<void(const QString& line)> writer);

}  // namespace logging
