/*
 * Copies each record a logger writes into a mutex-guarded list while the object lives, then reads
 * them back in filtered forms. The constructor adds a sink that appends under the lock, and the
 * destructor removes that sink. Readers take a copy of the list under the lock and filter the
 * copy.
 */
#include "support/log_capture.h"

namespace testing_support {

LogCapture::LogCapture(const QString& logger) : logger_(logging::get(logger)) {
    // The sink captures this. It is removed in the destructor, so it is no longer attached once
    // the records are destroyed.
    sink_ = logger_.add_sink([this](const logging::Record& r) {
        std::lock_guard lock(m_);
        records_.push_back(r);
    });
}

// The level is set after the sink is added.
LogCapture::LogCapture(const QString& logger, logging::Level level) : LogCapture(logger) { logger_.set_level(level); }

LogCapture::~LogCapture() { logger_.remove_sink(sink_); }

std::vector<logging::Record> LogCapture::records() const {
    std::lock_guard lock(m_);
    return records_;
}

QStringList LogCapture::messages() const {
    QStringList out;
    for (const auto& r : records()) out << r.message;
    return out;
}

QStringList LogCapture::messages(logging::Level level) const {
    QStringList out;
    for (const auto& r : records())
        if (r.level == level) out << r.message;
    return out;
}

QStringList LogCapture::messages_from(logging::Level level) const {
    QStringList out;
    // Unlike messages(level), which keeps only that exact level, this keeps the given level and
    // everything above it.
    for (const auto& r : records())
        if (r.level >= level) out << r.message;
    return out;
}

QStringList LogCapture::with_levels() const {
    QStringList out;
    for (const auto& r : records()) out << logging::level_name(r.level) + " " + r.message;
    return out;
}

// Counts messages equal to the whole string, not ones that merely contain it.
int LogCapture::count(const QString& message) const { return static_cast<int>(messages().count(message)); }

QString LogCapture::last() const {
    std::lock_guard lock(m_);
    return records_.empty() ? QString() : records_.back().message;
}

void LogCapture::clear() {
    std::lock_guard lock(m_);
    records_.clear();
}

}  // namespace testing_support
