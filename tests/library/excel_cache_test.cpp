// The download cache with a fake clock and a scripted transport: the key rule, the 60-s
// lifetime, the size bound, what is never stored, and the readers it hands out.
#include <gtest/gtest.h>

#include "library/excel_cache.h"

using namespace library;

namespace {

// Each test gets a fresh scripted transport and a clock that stands at 1000 s until the test moves
// it. The cache reads both through these lambdas, so moving `now` ages every stored entry at once.
struct CacheFixture : ::testing::Test {
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    double now = 1000.0;
    ExcelCache cache{[this] { return std::static_pointer_cast<http::Transport>(transport); }, [this] { return now; }};

    // Queues n replies of status 200 whose bodies are "body0", "body1" and so on, so a body tells
    // which request answered.
    void replies(int n) {
        for (int i = 0; i < n; ++i) transport->reply(200, "body" + std::to_string(i));
    }
    // Counts the requests that reached the transport; a cache hit leaves this count unchanged.
    size_t sent() const { return transport->requests().size(); }
};

}  // namespace

TEST_F(CacheFixture, ParamsInAnyOrderAndAnotherTokenHitOneEntry) {
    replies(1);
    auto [a, sa] = cache.get("http://h/get/24-03-g1.xlsx", {{"Authorization", "Bearer one"}},
                             {{"user_role", "a, b"}, {"username", "kim"}});
    ASSERT_TRUE(a);
    EXPECT_EQ(sa, 200);
    // Same URL and same params in the other order, with another bearer token: the key comes from
    // the URL and the sorted params only, so this is a hit.
    auto [b, sb] = cache.get("http://h/get/24-03-g1.xlsx", {{"Authorization", "Bearer two"}},
                             {{"username", "kim"}, {"user_role", "a, b"}});
    ASSERT_TRUE(b);
    EXPECT_EQ(sb, 200);
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(b->data(), "body0");
    // the GET carried the query and the header unchanged
    const auto req = transport->requests().front();
    // The comma and the blank of "a, b" go out percent-encoded, as %2C and %20.
    EXPECT_EQ(req.url, "http://h/get/24-03-g1.xlsx?user_role=a%2C%20b&username=kim");
    EXPECT_EQ(req.headers, (http::Headers{{"Authorization", "Bearer one"}}));
    // another user is another entry
    replies(1);
    // Another username changes the params and so the key, and this call goes to the transport.
    cache.get("http://h/get/24-03-g1.xlsx", {}, {{"username", "lee"}});
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(ExcelCache::cache_key("u", {{"b", "2"}, {"a", "1"}}), "u|a=1&b=2");
    EXPECT_EQ(ExcelCache::cache_key("u", {}), "u");
}

TEST_F(CacheFixture, SixtySecondsOldIsServedAndOlderIsFetchedAgain) {
    replies(2);
    cache.get("http://h/f.xlsx");
    // At exactly 60 s of age the entry is still served. At 60.1 s it is fetched again, and the new
    // body replaces the old entry instead of adding a second one.
    now += 60.0;
    EXPECT_EQ(cache.get("http://h/f.xlsx").first->data(), "body0");
    EXPECT_EQ(sent(), 1u);
    now += 0.1;
    EXPECT_EQ(cache.get("http://h/f.xlsx").first->data(), "body1");
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(cache.stats().entry_count, 1);
}

TEST_F(CacheFixture, TheEleventhKeyEvictsTheFirstStoredAndARestoreCountsAsNew) {
    // Keys 0 to 9 are stored at times 1000 to 1009. Re-storing key 0 at 1010 makes key 1 the
    // oldest stored, so storing key 10 at 1011 evicts key 1 and the count stays at 10.
    replies(12);
    for (int i = 0; i < 10; ++i) {
        cache.get("http://h/" + std::to_string(i));
        now += 1;
    }
    // key 0 is re-stored after an invalidation: it is now the newest
    cache.invalidate_file("/0");
    cache.get("http://h/0");
    now += 1;
    cache.get("http://h/10");
    const CacheStats s = cache.stats();
    EXPECT_EQ(s.entry_count, 10);
    EXPECT_EQ(s.max_size, 10);
    EXPECT_DOUBLE_EQ(s.ttl_seconds, 60.0);
    std::vector<std::string> keys;
    for (const auto& e : s.entries) keys.push_back(e.key);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "http://h/1"), 0);  // the first stored went
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "http://h/0"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "http://h/10"), 1);
}

TEST_F(CacheFixture, FailuresReturnNothingAndStoreNothing) {
    transport->reply(404, "{\"error\":\"File not found\"}");
    auto [f, status] = cache.get("http://h/missing.xlsx");
    EXPECT_FALSE(f);
    EXPECT_EQ(status, 404);
    // A transport failure reports status 0, which no HTTP reply uses.
    transport->fail(http::TransportError::Kind::Connection, "connection refused");
    auto [g, status2] = cache.get("http://h/missing.xlsx");
    EXPECT_FALSE(g);
    EXPECT_EQ(status2, 0);
    EXPECT_EQ(cache.stats().entry_count, 0);
    EXPECT_EQ(sent(), 2u);  // each asked the server again
}

TEST_F(CacheFixture, TwoHitsGiveTwoIndependentReadersAtTheFirstByte) {
    replies(1);
    cache.get("http://h/f.xlsx");
    // Both calls are hits on the one body stored by the call before.
    auto a = cache.get("http://h/f.xlsx").first;
    auto b = cache.get("http://h/f.xlsx").first;
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->read(2), "bo");
    EXPECT_EQ(b->tell(), 0u);
    EXPECT_EQ(b->read(), "body0");
    EXPECT_TRUE(a->shares_bytes_with(*b));
}

TEST_F(CacheFixture, InvalidateDropsEveryKeyHoldingTheNameAndStatsCutLongKeys) {
    replies(3);
    cache.get("http://h/get/24-03-g1.xlsx", {}, {{"username", "kim"}});
    cache.get("http://h/get/24-03-g1.xlsx", {}, {{"username", "lee"}});
    cache.get("http://h/get/24-11-g1.xlsx");
    // All three entries were stored at 1000, so at 1001.26 each reports its age rounded to one
    // decimal, 1.3.
    now += 1.26;
    const CacheStats before = cache.stats();
    ASSERT_EQ(before.entry_count, 3);
    for (const auto& e : before.entries) {
        EXPECT_LE(e.key.size(), 53u);
        EXPECT_DOUBLE_EQ(e.age_seconds, 1.3);
    }
    EXPECT_EQ(before.entries.front().key, std::string("http://h/get/24-03-g1.xlsx|username=kim").substr(0, 50));
    // The file name is matched inside each key, so both the kim and the lee entries of that file
    // go and only the 24-11 entry remains.
    cache.invalidate_file("24-03-g1.xlsx");
    EXPECT_EQ(cache.stats().entry_count, 1);
    cache.clear();
    EXPECT_EQ(cache.stats().entry_count, 0);
}
