/*
 * Tests the logging module: a named logger's level stops records before they reach its sinks or
 * the root writer, removing a sink stops its deliveries, and the root writer gets each passed
 * record as LEVEL:logger:message.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "platform/log.h"

TEST(Logging, SinksGetRecordsAndRootWritesLevelNameMessage) {
    logging::basic_config(logging::Level::Info);
    QStringList lines;
    logging::set_root_writer_for_tests([&](const QString& l) { lines << l; });
    auto& app = logging::get("app_test_logger");
    app.set_level(logging::Level::Info);
    std::vector<logging::Record> got;
    int id = app.add_sink([&](const logging::Record& r) { got.push_back(r); });
    // Debug is below Info, so it reaches neither the sink nor the root writer; "after" comes after
    // remove_sink and shows up only in lines.
    app.debug("hidden");
    app.info("진행 중");
    app.error("실패");
    app.remove_sink(id);
    app.info("after");
    // The writer captures lines by reference, so it is cleared before lines goes out of scope.
    logging::set_root_writer_for_tests(nullptr);

    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].level, logging::Level::Error);
    EXPECT_EQ(got[0].message, "진행 중");
    EXPECT_EQ(lines, (QStringList{"INFO:app_test_logger:진행 중", "ERROR:app_test_logger:실패",
                                  "INFO:app_test_logger:after"}));
}
