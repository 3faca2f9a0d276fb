// Records what a logger writes while alive (any thread), for tests that check log lines.
//
//   testing_support::LogCapture log;            // the program's "app" logger
//   ... run the code under test ...
//   EXPECT_EQ(log.count("★★★작업 완료!★★★"), 1);
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

#include "platform/log.h"

namespace testing_support {

class LogCapture {
public:
    // Captures the "app" logger; `level` (when given) is set on the logger first.
    explicit LogCapture(const QString& logger = QStringLiteral("app"));
    LogCapture(const QString& logger, logging::Level level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<logging::Record> records() const;
    QStringList messages() const;
    QStringList messages(logging::Level level) const;      // of exactly this level
    QStringList messages_from(logging::Level level) const;  // of this level and above
    // "INFO text", "WARNING text", ... in order
    QStringList with_levels() const;
    int count(const QString& message) const;
    QString last() const;
    void clear();

private:
    logging::Logger& logger_;
    int sink_ = 0;
    mutable std::mutex m_;
    std::vector<logging::Record> records_;
};

}  // namespace testing_support
