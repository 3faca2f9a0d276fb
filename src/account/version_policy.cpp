/*
 * Parses and orders version strings, reads the server's version-check reply into a VersionPolicy,
 * and decides from both whether the program starts, warns or must stop, with the dialog texts for
 * those cases. Version::parse splits the text with one regular expression into release numbers and
 * optional pre-, post- and dev-parts, which compare orders and normalized prints back. from_json
 * treats wrong-kind values as missing and clamps batch sizes; decide then applies its rules in a
 * fixed order. The notice helpers read and write two small JSON files, logging a failed write
 * because their callers show nothing.
 */
#include "account/version_policy.h"

#include "build_settings.h"
#include "core/app_state.h"
#include "platform/curl_library.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

#include "core/batch_size.h"

namespace version_policy {

namespace {

// Empty, non-numeric and out-of-range text all count as 0, so "rc" with no number reads as rc0.
long long to_num(const QString& s) {
    if (s.isEmpty()) return 0;
    bool ok = false;
    long long v = s.toLongLong(&ok);
    return ok ? v : 0;
}

int cmp(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::optional<Version> Version::parse(const QString& text) {
    // Built once and never destroyed. The groups come in order: release, pre-release, then either
    // an implicit post like "-2" or a spelled one, then dev. Matching ignores case, so "RC",
    // "Post" and "DEV" match too. Example: "v3.2RC1" gives release 3.2, phase rc, number 1.
    static const auto& re = *new QRegularExpression(
        QStringLiteral("^v?"
                       "(?<release>[0-9]+(?:\\.[0-9]+)*)"
                       "(?:[-_.]?(?<pre>alpha|a|beta|b|preview|pre|rc|c)[-_.]?(?<prenum>[0-9]+)?)?"
                       "(?:(?<postimplicit>-[0-9]+)|(?:[-_.]?(?<postl>post|rev|r)[-_.]?(?<postn>[0-9]+)?))?"
                       "(?:[-_.]?(?<devl>dev)[-_.]?(?<devn>[0-9]+)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Only surrounding whitespace is dropped; any other leftover text fails the anchored match.
    auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    Version v;
    for (const QString& part : m.captured(QStringLiteral("release")).split(u'.')) {
        bool ok = false;
        long long n = part.toLongLong(&ok);
        // The pattern guarantees digits, so this fails only for a component too large for long
        // long, and that fails the whole parse.
        if (!ok) return std::nullopt;
        v.release_.push_back(n);
    }
    const QString pre = m.captured(QStringLiteral("pre")).toLower();
    if (!pre.isEmpty()) {
        // c, pre, preview and rc all map to phase 2, so "1.0c1" compares equal to "1.0rc1".
        if (pre == u"a" || pre == u"alpha")
            v.pre_phase_ = 0;
        else if (pre == u"b" || pre == u"beta")
            v.pre_phase_ = 1;
        else
            v.pre_phase_ = 2;
        v.pre_num_ = to_num(m.captured(QStringLiteral("prenum")));
    }
    // capturedStart tells whether a group took part even when its number is empty: "1.0.post" gets
    // post 0, while an absent part stays -1. For "1.0-2", mid(1) drops the hyphen and post becomes
    // 2.
    if (m.capturedStart(QStringLiteral("postimplicit")) >= 0)
        v.post_ = to_num(m.captured(QStringLiteral("postimplicit")).mid(1));
    else if (m.capturedStart(QStringLiteral("postl")) >= 0)
        v.post_ = to_num(m.captured(QStringLiteral("postn")));
    if (m.capturedStart(QStringLiteral("devl")) >= 0) v.dev_ = to_num(m.captured(QStringLiteral("devn")));
    return v;
}

int Version::compare(const Version& o) const {
    // The shorter release list is padded with zeros: "3.1" equals "3.1.0", and "3.1" is less than
    // "3.1.1".
    const size_t n = std::max(release_.size(), o.release_.size());
    for (size_t i = 0; i < n; ++i) {
        long long a = i < release_.size() ? release_[i] : 0;
        long long b = i < o.release_.size() ? o.release_[i] : 0;
        if (int c = cmp(a, b)) return c;
    }
    // pre-release key: a dev-only release sorts below every pre-release of it; a plain
    // release or a post-release sorts above them
    auto pre_key = [](const Version& v) -> std::pair<long long, long long> {
        // Resulting order for one release: 1.0.dev1 < 1.0a1 < 1.0b2 < 1.0rc1 < 1.0 < 1.0.post1.
        if (v.pre_phase_ >= 0) return {v.pre_phase_, v.pre_num_};
        // A dev release that also has a post part, like 1.0.post1.dev1, keeps key 3 and is placed
        // by its post number instead.
        if (v.post_ < 0 && v.dev_ >= 0) return {-1, 0};
        return {3, 0};
    };
    auto pa = pre_key(*this), pb = pre_key(o);
    if (int c = cmp(pa.first, pb.first)) return c;
    if (int c = cmp(pa.second, pb.second)) return c;
    // An absent post part is -1, so any post part sorts above none.
    if (int c = cmp(post_, o.post_)) return c;
    // no dev part sorts above any dev part
    long long da = dev_ < 0 ? LLONG_MAX : dev_;
    long long db = o.dev_ < 0 ? LLONG_MAX : o.dev_;
    return cmp(da, db);
}

QString Version::normalized() const {
    QStringList parts;
    for (long long n : release_) parts << QString::number(n);
    QString s = parts.join(u'.');
    static const char* const phases[] = {"a", "b", "rc"};
    // The pre number is always written, so "1.0rc" prints as "1.0rc0", and "1.0-2" prints as
    // "1.0.post2".
    if (pre_phase_ >= 0) s += QLatin1String(phases[pre_phase_]) + QString::number(pre_num_);
    if (post_ >= 0) s += QStringLiteral(".post") + QString::number(post_);
    if (dev_ >= 0) s += QStringLiteral(".dev") + QString::number(dev_);
    return s;
}

namespace {

// A version sent as a JSON number is still taken, as its JSON text; null, a missing key and other
// kinds count as missing.
std::optional<QString> version_text(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    if (it->is_number()) return QString::fromStdString(it->dump());
    return std::nullopt;
}

QStringList text_list(const ojson& obj, const char* key) {
    QStringList out;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return out;
    // Entries of the array that are not strings are skipped silently.
    for (const auto& e : *it)
        if (e.is_string()) out << QString::fromStdString(e.get<std::string>());
    return out;
}

QString text(const ojson& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

VersionPolicy VersionPolicy::from_json(const ojson& o) {
    VersionPolicy p;
    // A reply that is not an object yields the defaults, and decide turns those into Outdated
    // because both version strings are missing.
    if (!o.is_object()) return p;
    p.latest_version_str = version_text(o, "latest_version");
    p.min_allowed_version_str = version_text(o, "min_allowed_version");
    p.allowed_temp_versions = text_list(o, "allowed_temp_versions");
    p.blocked_versions = text_list(o, "blocked_versions");
    p.notice_message = text(o, "notice_message");
    p.warning_version_str = version_text(o, "warning_version");
    p.warning_message = text(o, "warning_message");
    // sizes are clamped to the batch processor's range: the server's numbers drive counts
    auto size_of = [](const ojson& v) {
        // Unsigned values above kMaxBatchSize are capped before the cast so they cannot wrap to
        // negative numbers; signed values go straight to clamp_batch_size.
        return clamp_batch_size(v.is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                             v.get<std::uint64_t>(), kMaxBatchSize))
                                                       : v.get<long long>());
    };
    if (auto it = o.find("batch_size_config"); it != o.end() && it->is_object()) {
        // Only integer entries enter the map, under their keys as given; floats, strings and other
        // kinds are skipped.
        for (auto e = it->begin(); e != it->end(); ++e)
            if (e.value().is_number_integer()) p.batch_size_config.insert(QString::fromStdString(e.key()), size_of(e.value()));
    }
    if (auto it = o.find("default_batch_size"); it != o.end() && it->is_number_integer())
        p.default_batch_size = size_of(*it);
    return p;
}

VersionCheck decide(const QString& current, const VersionPolicy& p) {
    // The allow-list is checked before any parsing, so a listed version passes even when the
    // policy's versions do not parse. The block-list comes after it, so it never overrides the
    // allow-list. Both lists compare the exact text of current.
    if (!p.latest_version_str || !p.min_allowed_version_str) return Outdated;
    if (p.allowed_temp_versions.contains(current)) return GoOn;
    auto cur = Version::parse(current);
    auto latest = Version::parse(*p.latest_version_str);
    auto min = Version::parse(*p.min_allowed_version_str);
    auto warn = p.warning_version_str ? Version::parse(*p.warning_version_str) : std::nullopt;
    // Without a warning_version, every version not in allowed_temp_versions is Outdated.
    if (!cur || !latest || !min || !warn) return Outdated;
    if (p.blocked_versions.contains(current)) return Outdated;
    if (*cur < *min) return Outdated;
    // Example: with minimum 3.0 and warning 3.1, current 3.1 gives Warning and 3.1.1 gives GoOn.
    // latest only has to parse; it is not compared.
    if (*cur <= *warn) return Warning;
    return GoOn;
}

QString display_version(const std::optional<QString>& text) {
    if (!text) return {};
    auto v = Version::parse(*text);
    // Unparsable text is shown as given, e.g. "beta" stays "beta".
    return v ? v->normalized() : *text;
}

QString outdated_text(const QString& current, const VersionPolicy& p) {
    return QStringLiteral("현재 사용중인 버전은 더 이상 지원되지 않습니다. 최신버전을 사용해주세요. (기존 작업하신 데이터는 그대로 유지됩니다.)\n\n"
                          "현재 버전: ") +
           display_version(current) + QStringLiteral("\n최신 버전: ") + display_version(p.latest_version_str);
}

QString version_dialog_text(const QString& text, const QString& ok_text) {
    return text + QStringLiteral("\n\n아래에서 '") + ok_text + QStringLiteral("'를 클릭하시면 다운로드 페이지로 이동합니다.");
}

QString connection_error_ending() {
    return QStringLiteral("\n\n(문의: ") + QString::fromUtf8(build_settings::support_contact) +
           QStringLiteral(")\n\n편집모드로 실행하시면 인터넷 연결 없이\n기존 파일을 편집할 수 있습니다.");
}

std::optional<QString> internet_library_problem() {
    const curl_library::Loaded& lib = curl_library::get();
    if (lib.api) return std::nullopt;
    // lib.tried names what the loader attempted.
    return QStringLiteral("프로그램의 인터넷 연결 라이브러리를 불러올 수 없어\n서버에 연결하지 못했습니다.\n(불러오려 한 파일: ") +
           QString::fromStdString(lib.tried) +
           QStringLiteral(")\n\n프로그램을 다시 설치하거나 Orlenfield 측에 문의하세요.") + connection_error_ending();
}

// ---- notices ------------------------------------------------------------------------

namespace {
const JsonWriteOptions kNoticeJson{2, false};

// A notice file's write, its failure logged (the windows that save it show nothing).
bool write_notice_file(const QString& path, const std::function<bool(const JsonStore&, QString*)>& write) {
    QString error;
    if (write(JsonStore(path), &error)) return true;
    // The log line names only the file, not its folder, followed by the store's error text.
    state::app_logger().error(QFileInfo(path).fileName() + QStringLiteral(" 저장 실패: ") + error);
    return false;
}
}

bool notice_should_show(const QString& notice, const ojson& data) {
    if (notice.trimmed().isEmpty()) return false;
    // Without readable notice data, any non-blank notice is shown.
    if (!data.is_object()) return true;
    auto last = data.find("last_notice_shown");
    auto dont = data.find("dont_show_again");
    const bool same = last != data.end() && last->is_string() &&
                      QString::fromStdString(last->get<std::string>()) == notice;
    const bool dismissed = dont != data.end() && dont->is_boolean() && dont->get<bool>();
    // Both conditions are needed: a changed notice shows again even when dont_show_again is true.
    return !(same && dismissed);
}

ojson load_notice_data() {
    // An empty object is the fallback for a missing file. A file holding another kind of JSON
    // value is also replaced by an empty object, so callers can look up keys.
    ojson v = JsonStore(state::notice_data_file()).read(ojson::object());
    return v.is_object() ? v : ojson::object();
}

bool save_notice_data(const ojson& data) {
    return write_notice_file(state::notice_data_file(),
                             [&](const JsonStore& s, QString* error) { return s.write(data, kNoticeJson, error); });
}

bool save_notice_preferences(const QString& notice, bool dont_show_again) {
    return write_notice_file(state::notice_data_file(), [&](const JsonStore& s, QString* error) {
        return s.update(
            [&](ojson& o) {
                // The notice text is stored so that a later, different notice compares unequal in
                // notice_should_show and shows again.
                o["last_notice_shown"] = notice.toStdString();
                o["dont_show_again"] = dont_show_again;
            },
            kNoticeJson, error);
    });
}

QString newfile_notice_data_file() { return state::app_file(QStringLiteral("newfile_notice_data.json")); }

ojson load_notice_data_mainframe() {
    ojson v = JsonStore(newfile_notice_data_file()).read(ojson::object());
    return v.is_object() ? v : ojson::object();
}

bool save_notice_data_mainframe(const ojson& data) {
    return write_notice_file(newfile_notice_data_file(),
                             [&](const JsonStore& s, QString* error) { return s.write(data, kNoticeJson, error); });
}

bool save_notice_preferences_mainframe(bool dont_show_again) {
    return write_notice_file(newfile_notice_data_file(), [&](const JsonStore& s, QString* error) {
        // Only the flag is written for this window; no notice text is compared for it.
        return s.update([&](ojson& o) { o["dont_show_again"] = dont_show_again; }, kNoticeJson, error);
    });
}

bool basic_usage_dismissed() {
    ojson o = load_notice_data_mainframe();
    auto it = o.find("dont_show_again");
    // A missing file, a non-boolean value or false all read as not dismissed.
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

QString 안내메시지() {
    // The manual page from the build settings ends the text, followed by a newline.
    return QStringLiteral(
               "[기본 사용법]\n\n"
               "- 1단계 지문입력: 메인 화면의 빈 행을 더블클릭한 후 팝업 창에서 '지문번호'와 '지문'을 입력하고 '저장 후 닫기' 클릭\n\n"
               "- 2단계 문제출제: 좌측에서 'Make Questions'를 클릭한 후 AI 문제출제를 원하는 유형과 난이도에 체크한 뒤 '출제 시작' 클릭\n\n"
               "- 3단계 편집본추출: 출제가 완료되면 좌측에서 'Export Questions'를 클릭한 후 최종 편집본(MS word 문서)으로 추출할 유형과 난이도에 체크한 뒤 '편집본 추출' 클릭\n\n"
               "※ 좌측 버튼 위에 마우스 커서를 올려놓으면 간단한 설명을 볼 수 있습니다.\n"
               "좀 더 자세한 이미지 매뉴얼 보기: ") +
           QString::fromUtf8(build_settings::page_image_manual) + QStringLiteral("\n");
}

}  // namespace version_policy
