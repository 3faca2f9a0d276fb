/*
 * Tests version_policy: version parsing and ordering, the decide rules applied to server policy
 * JSON, clamping of batch sizes, defaults and the outdated text, the notice preferences kept in
 * app data, and find_links. Policies are built from JSON text through ojson::parse and
 * VersionPolicy::from_json. The notice tests run inside TempHome, so loading and saving
 * notice_data.json only touch a temporary home.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "account/version_policy.h"
#include "core/support_links.h"
#include "support/test_support.h"

using namespace version_policy;

namespace {
// Reduces compare to -1, 0 or 1, so the table states only the sign. A parse failure returns 99,
// which matches no expected value, so the case fails alongside the EXPECT_TRUE.
int cmpv(const char* a, const char* b) {
    auto va = Version::parse(QString::fromUtf8(a));
    auto vb = Version::parse(QString::fromUtf8(b));
    EXPECT_TRUE(va && vb) << a << " / " << b;
    if (!va || !vb) return 99;
    int c = va->compare(*vb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

VersionPolicy policy(const char* json) { return VersionPolicy::from_json(ojson::parse(json)); }
}  // namespace

TEST(StartupVersion, ComparisonFollowsPackageVersionRules) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"3.1.1", "3.1.1.0", 0}, {"v3.1.1", "3.1.1", 0}, {"3.1", "3.1.0", 0},     {"3.10.0", "3.9.2", 1},
        {"3.2rc1", "3.2", -1},   {"3.2a1", "3.2b1", -1}, {"3.2b2", "3.2rc1", -1}, {"3.2.dev1", "3.2a1", -1},
        {"3.2", "3.2.post1", -1}, {"3.1.1", "3.1.2", -1}, {"V3.2RC1", "3.2rc1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cmpv(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // Empty text, letters, an empty part, a lone prefix and trailing words are all rejected.
    for (const char* bad : {"", "abc", "3.1.x", "3..1", "v", "3.1.1 beta"})
        EXPECT_FALSE(Version::parse(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(Version::parse(QStringLiteral("v3.1.1"))->normalized(), QStringLiteral("3.1.1"));
    // normalized drops the prefix and lowercases but keeps every part, so v3.2.0 stays 3.2.0 (see
    // the outdated text below).
    EXPECT_EQ(Version::parse(QStringLiteral("3.2RC1"))->normalized(), QStringLiteral("3.2rc1"));
}

TEST(StartupVersion, PolicyRulesInOrder) {
    const QString cur = QStringLiteral("3.1.1");
    struct Case {
        const char* json;
        VersionCheck expected;
    } cases[] = {
        // go on / warning boundaries
        {R"({"latest_version":"3.1.1","min_allowed_version":"3.0","warning_version":"3.1.0"})", GoOn},
        {R"({"latest_version":"3.2","min_allowed_version":"3.0","warning_version":"3.1.1"})", Warning},
        {R"({"latest_version":"3.2","min_allowed_version":"3.0","warning_version":"v3.1.1.0"})", Warning},
        // no warning_version: outdated, unless allowed
        {R"({"latest_version":"3.2","min_allowed_version":"3.0"})", Outdated},
        {R"({"latest_version":"3.2","min_allowed_version":"3.0","allowed_temp_versions":["3.1.1"]})", GoOn},
        // allowed wins over blocked, minimum and warning
        {R"({"latest_version":"3.2","min_allowed_version":"3.5","warning_version":"4.0",
             "allowed_temp_versions":["3.1.1"],"blocked_versions":["3.1.1"]})", GoOn},
        // latest missing: outdated even when allowed
        {R"({"min_allowed_version":"3.0","warning_version":"3.0","allowed_temp_versions":["3.1.1"]})", Outdated},
        {R"({"latest_version":"3.2","warning_version":"3.0","allowed_temp_versions":["3.1.1"]})", Outdated},
        {R"({"latest_version":"3.2","min_allowed_version":"3.0","warning_version":"3.0","blocked_versions":["3.1.1"]})", Outdated},
        // membership is an exact text comparison
        {R"({"latest_version":"3.2","min_allowed_version":"3.0","warning_version":"3.0","blocked_versions":["v3.1.1"]})", GoOn},
        {R"({"latest_version":"3.3","min_allowed_version":"3.2","warning_version":"3.0"})", Outdated},
        {R"({"latest_version":"3.2","min_allowed_version":"3.1","warning_version":"3.0"})", GoOn},
        {R"({"latest_version":"latest","min_allowed_version":"3.0","warning_version":"3.0"})", Outdated},
        {R"({"latest_version":"3.2","min_allowed_version":"3.0","warning_version":"soon"})", Outdated},
    };
    for (const auto& c : cases) EXPECT_EQ(decide(cur, policy(c.json)), c.expected) << c.json;
}

TEST(StartupVersion, BatchSizesFromTheServerAreClamped) {
    VersionPolicy p = policy(R"({"default_batch_size":2147483647,
        "batch_size_config":{"subscriber":18446744073709551615,"administrator":-7,"um_custom_role_1":0,"x":4}})");
    EXPECT_EQ(p.default_batch_size, 100);
    EXPECT_EQ(p.batch_size_config.value(QStringLiteral("subscriber")), 100);
    EXPECT_EQ(p.batch_size_config.value(QStringLiteral("administrator")), 1);
    EXPECT_EQ(p.batch_size_config.value(QStringLiteral("um_custom_role_1")), 1);
    EXPECT_EQ(p.batch_size_config.value(QStringLiteral("x")), 4);
}

TEST(StartupVersion, PolicyDefaultsAndOutdatedText) {
    VersionPolicy p = policy(R"({"latest_version":"v3.2.0","min_allowed_version":"3.2",
        "batch_size_config":{"subscriber":3,"administrator":5,"bad":"x"},"notice_message":"공지"})");
    // Without default_batch_size the default is 2. The non-numeric "bad" entry is dropped, which
    // leaves two roles.
    EXPECT_EQ(p.default_batch_size, 2);
    EXPECT_EQ(p.batch_size_config.size(), 2);
    EXPECT_EQ(p.batch_size_config.value(QStringLiteral("administrator")), 5);
    EXPECT_EQ(p.notice_message, QStringLiteral("공지"));
    EXPECT_FALSE(p.warning_version_str);
    const QString text = outdated_text(QStringLiteral("3.1.1"), p);
    // The latest version is shown normalized: v3.2.0 becomes 3.2.0.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n현재 버전: 3.1.1\n최신 버전: 3.2.0"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("현재 사용중인 버전은 더 이상 지원되지 않습니다.")));
    // A default policy has no latest version, so nothing follows the label.
    EXPECT_TRUE(outdated_text(QStringLiteral("3.1.1"), VersionPolicy{}).endsWith(QStringLiteral("최신 버전: ")));
    EXPECT_EQ(version_dialog_text(QStringLiteral("x"), QStringLiteral("OK")),
              QStringLiteral("x\n\n아래에서 'OK'를 클릭하시면 다운로드 페이지로 이동합니다."));
}

TEST(StartupNotice, ShownUnlessSameNoticeWasDismissed) {
    testing_support::TempHome home;
    const QString notice = QStringLiteral("서버 점검 안내");
    // A notice of only whitespace is never shown.
    EXPECT_FALSE(notice_should_show(QStringLiteral("  \n \t"), load_notice_data()));
    EXPECT_TRUE(notice_should_show(notice, load_notice_data()));

    // confirmed without the box: shown again
    ASSERT_TRUE(save_notice_preferences(notice, false));
    EXPECT_TRUE(notice_should_show(notice, load_notice_data()));
    // another key of the same file survives every write
    ojson d = load_notice_data();
    d["dont_show_again_대기열삭제"] = true;
    ASSERT_TRUE(save_notice_data(d));
    ASSERT_TRUE(save_notice_preferences(notice, true));
    EXPECT_FALSE(notice_should_show(notice, load_notice_data()));
    // Dismissal is tied to the exact notice text. Any change to the text shows the notice again.
    EXPECT_TRUE(notice_should_show(notice + QStringLiteral("!"), load_notice_data()));
    ojson back = load_notice_data();
    EXPECT_EQ(back["dont_show_again_대기열삭제"], true);
    EXPECT_EQ(back["last_notice_shown"], "서버 점검 안내");

    // written UTF-8 with non-ASCII kept, indent 2
    QFile f(home.app_data() + QStringLiteral("/notice_data.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    // A newline followed by two spaces and a quote shows the two-space indentation; the next check
    // shows Korean is written as UTF-8 rather than escaped.
    EXPECT_TRUE(raw.contains("\n  \"")) << raw.constData();
    EXPECT_TRUE(raw.contains(notice.toUtf8()));

    // an unreadable file counts as empty
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{broken");
    f.close();
    // An unparsable file is read as empty data, so no dismissal is found.
    EXPECT_TRUE(notice_should_show(notice, load_notice_data()));
}

TEST(StartupNotice, BasicUsageBoxAndText) {
    testing_support::TempHome home;
    EXPECT_FALSE(basic_usage_dismissed());
    ASSERT_TRUE(save_notice_preferences_mainframe(true));
    EXPECT_TRUE(basic_usage_dismissed());
    ASSERT_TRUE(save_notice_preferences_mainframe(false));
    EXPECT_FALSE(basic_usage_dismissed());

    const QString text = 안내메시지();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[기본 사용법]\n\n- 1단계 지문입력:")));
    EXPECT_TRUE(text.contains(QStringLiteral("볼 수 있습니다.\n좀 더 자세한 이미지 매뉴얼 보기: http")));
    EXPECT_TRUE(text.endsWith(u'\n'));
    // The usage text has exactly four paragraph breaks and ends with a single newline.
    EXPECT_EQ(text.count(QStringLiteral("\n\n")), 4);

    const QString t = QStringLiteral("안내 https://a.example/x?y=1 와 xhttp://no 그리고 http://b.example");
    auto links = support_links::find_links(t);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(t.mid(links[0].first, links[0].second), QStringLiteral("https://a.example/x?y=1"));
    EXPECT_EQ(t.mid(links[1].first, links[1].second), QStringLiteral("http://b.example"));
}
