// The generation server's version policy and the start-up decisions made from it: the
// version comparison, the rule order of the policy check, and the two notice files
// ("don't show again" of the start-up notice and of the basic-usage window).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/json_store.h"

namespace version_policy {

// A dotted release number in the usual package-versioning form: an optional leading "v",
// release components, an optional pre-release (a/alpha, b/beta, c/rc/pre/preview), an
// optional post-release and an optional dev-release. Trailing zero components do not
// count in comparisons ("3.1" equals "3.1.0"); a pre-release sorts below its release.
class Version {
public:
    static std::optional<Version> parse(const QString& text);

    // <0, 0, >0
    int compare(const Version& other) const;
    bool operator<(const Version& o) const { return compare(o) < 0; }
    bool operator<=(const Version& o) const { return compare(o) <= 0; }
    bool operator==(const Version& o) const { return compare(o) == 0; }

    // The normalised text: "v3.1.1" gives "3.1.1", "3.2RC1" gives "3.2rc1".
    QString normalized() const;

private:
    std::vector<long long> release_;
    int pre_phase_ = -1;  // -1 none, 0 a, 1 b, 2 rc
    long long pre_num_ = 0;
    long long post_ = -1;  // -1 none
    long long dev_ = -1;   // -1 none
};

// The answer of GET /check_version with the defaults of missing keys.
struct VersionPolicy {
    std::optional<QString> latest_version_str;
    std::optional<QString> min_allowed_version_str;
    QStringList allowed_temp_versions;
    QStringList blocked_versions;
    QString notice_message;
    std::optional<QString> warning_version_str;
    QString warning_message;
    QMap<QString, int> batch_size_config;
    int default_batch_size = 2;

    // Reads the keys of a JSON object; values of the wrong kind count as missing.
    static VersionPolicy from_json(const ojson& object);
};

// Results of the version check, as check_app_version returns them.
enum VersionCheck { Unreachable = -1, Outdated = 0, Warning = 1, GoOn = 2 };

// The first matching rule wins: latest or minimum missing → Outdated; current listed in
// allowed_temp_versions → GoOn; any of current, latest, minimum, warning not parsable (a
// missing warning included) → Outdated; listed in blocked_versions → Outdated; below the
// minimum → Outdated; at or below the warning version → Warning; else GoOn.
// `current` is the version without "v".
VersionCheck decide(const QString& current, const VersionPolicy& policy);

// The version as the outdated dialog shows it: the normalised form when it parses,
// else the text as given (empty when missing).
QString display_version(const std::optional<QString>& text);

// The text of the "Version Outdated" dialog for an outdated version.
QString outdated_text(const QString& current, const VersionPolicy& policy);

// The text shown in a version dialog: the given text, a blank line, and the hint naming
// the OK button.
QString version_dialog_text(const QString& text, const QString& ok_text);

// How every text of the connection-error dialog ends: a blank line, the support contact, a
// blank line and the hint that the edit mode opens the files without a connection.
QString connection_error_ending();

// When the version check got no reply because the program's own internet library could
// not be loaded (missing or broken), the text the connection-error dialog shows in place
// of blaming the server, naming the files tried; none when the library is usable.
std::optional<QString> internet_library_problem();

// ---- notices ------------------------------------------------------------------------

// notice_data.json: whether a start-up notice is to be shown. A notice of blanks only is
// never shown; a notice equal to last_notice_shown with dont_show_again true is not shown.
bool notice_should_show(const QString& notice, const ojson& notice_data);

ojson load_notice_data();                         // notice_data.json, {} when missing/unreadable
bool save_notice_data(const ojson& data);         // indent 2, non-ASCII kept
// Reads the object, sets last_notice_shown and dont_show_again, writes it back (other
// keys kept).
bool save_notice_preferences(const QString& notice, bool dont_show_again);

// newfile_notice_data.json (the basic-usage window's box).
QString newfile_notice_data_file();
ojson load_notice_data_mainframe();
bool save_notice_data_mainframe(const ojson& data);
bool save_notice_preferences_mainframe(bool dont_show_again);
// true when newfile_notice_data.json holds dont_show_again true
bool basic_usage_dismissed();

// The basic-usage text, with the image manual page at its end.
QString 안내메시지();

}  // namespace version_policy
