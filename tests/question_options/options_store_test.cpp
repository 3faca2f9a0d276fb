// The options store of the option dialogs on temporary homes: the file written from
// nothing, the read-modify-write that keeps every other key in place, the stored value
// forms, an unparsable file kept aside, and an unreadable file never written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "generation/option_payload.h"
#include "generation/options_store.h"
#include "make_questions/dashboard_option.h"
#include "question_options/make_questions_options.h"
#include "support/test_support.h"

using namespace question_options;

namespace {

// The parent folder is created first because some tests delete the application data folder.
// Truncate replaces any earlier content completely.
void write_file(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A missing file reads as empty bytes, so comparisons against the old content fail visibly and the
// test does not stop.
QByteArray read_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the keys in iteration order. The key-order tests rely on that order being the order of
// insertion.
std::vector<std::string> keys_of(const ojson& o) {
    std::vector<std::string> out;
    for (auto it = o.begin(); it != o.end(); ++it) out.push_back(it.key());
    return out;
}

// The values a 빈칸추론 dialog holds after the teacher typed " 2 " ~ "6" and chose mode 2.
ojson typed_values() {
    // " 2 " keeps the blanks as typed, so the save must trim it to "2". content_change_mode is 2,
    // which differs from its default of 0.
    return ojson{{"빈칸추론normal_min_val", " 2 "}, {"빈칸추론normal_max_val", "6"}, {"빈칸추론hard_min_val", "5"},
                 {"빈칸추론hard_max_val", "10"},    {"빈칸추론mode", 2},          {"빈칸추론paraphrase_enabled", true},
                 {"빈칸추론difficulty_level", 3},   {"빈칸추론length_level", 1},  {"빈칸추론content_change_mode", 2}};
}

// Members are initialized in declaration order, so home exists before path is computed. Each test
// gets a fresh temporary home, and app_data_dir resolves under it.
class OptionsStoreTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    QString path = get_default_options_file_path(app_data_dir());
    DialogKeyTable table = range_dialog_keys("빈칸추론");
};

}  // namespace

TEST_F(OptionsStoreTest, PathsAndTheFileChoice) {
    // The application data folder is ".my_application_data" under the temporary home, and the
    // fixture's path equals options_file_path().
    EXPECT_EQ(app_data_dir(), QDir(home.path()).filePath(".my_application_data"));
    EXPECT_EQ(path, options::options_file_path());
    EXPECT_EQ(get_mocktest_options_file_path("/x/.my_application_data"), "/x/.my_application_data/manual_mocktest_options.json");
    // An empty path passed to choose_options_file falls back to the default options file. Any
    // other path is used as given.
    EXPECT_EQ(choose_options_file(""), path);
    EXPECT_EQ(choose_options_file("/tmp/m.json"), "/tmp/m.json");
}

TEST_F(OptionsStoreTest, NoFileGivesExactlyTheDialogsKeysInTableOrderAndCreatesTheFolder) {
    // The folder is deleted first, so the save must create it again along with the file.
    QDir(app_data_dir()).removeRecursively();
    QString error;
    ASSERT_TRUE(save_dialog_values(options::OptionsStore(path), table, typed_values(), &error)) << error.toStdString();
    const ojson saved = ojson::parse(read_bytes(path).toStdString());
    // A file written from nothing holds the table's nine keys in table order and no others.
    EXPECT_EQ(keys_of(saved), (std::vector<std::string>{"빈칸추론normal_min_val", "빈칸추론normal_max_val", "빈칸추론hard_min_val",
                                                        "빈칸추론hard_max_val", "빈칸추론mode", "빈칸추론paraphrase_enabled",
                                                        "빈칸추론difficulty_level", "빈칸추론length_level",
                                                        "빈칸추론content_change_mode"}));
    // bounds as trimmed text, mode and levels as numbers, the switch as a boolean
    EXPECT_EQ(saved["빈칸추론normal_min_val"], "2");
    EXPECT_TRUE(saved["빈칸추론normal_max_val"].is_string());
    EXPECT_EQ(saved["빈칸추론mode"], 2);
    EXPECT_TRUE(saved["빈칸추론mode"].is_number_integer());
    EXPECT_EQ(saved["빈칸추론paraphrase_enabled"], true);
    EXPECT_EQ(saved["빈칸추론content_change_mode"], 2);
    // UTF-8, non-ASCII as it is, four-space indent
    const QByteArray bytes = read_bytes(path);
    EXPECT_TRUE(bytes.contains("\n    \"빈칸추론normal_min_val\": \"2\""));
    EXPECT_FALSE(bytes.contains("\\u"));
}

// Keys already in the file keep their positions and get new values, and the missing keys are
// appended in table order. Unrelated keys, such as the migration flag and 추론normal_min_val, stay
// untouched.
TEST_F(OptionsStoreTest, ExistingKeysKeepTheirPlacesMissingOnesAreAppendedOthersStay) {
    write_file(path, R"({
    "_migration_naeyongilchi_mode_v244_done": true,
    "빈칸추론mode": 1,
    "추론normal_min_val": 12,
    "빈칸추론normal_max_val": "4",
    "요지paraphrase_enabled": true,
    "빈칸추론content_change_mode": null
})");
    ASSERT_TRUE(save_dialog_values(options::OptionsStore(path), table, typed_values()));
    const ojson saved = ojson::parse(read_bytes(path).toStdString());
    EXPECT_EQ(keys_of(saved),
              (std::vector<std::string>{"_migration_naeyongilchi_mode_v244_done", "빈칸추론mode", "추론normal_min_val",
                                        "빈칸추론normal_max_val", "요지paraphrase_enabled", "빈칸추론content_change_mode",
                                        "빈칸추론normal_min_val", "빈칸추론hard_min_val", "빈칸추론hard_max_val",
                                        "빈칸추론paraphrase_enabled", "빈칸추론difficulty_level", "빈칸추론length_level"}));
    EXPECT_EQ(saved["_migration_naeyongilchi_mode_v244_done"], true);
    EXPECT_EQ(saved["추론normal_min_val"], 12);
    EXPECT_EQ(saved["요지paraphrase_enabled"], true);
    EXPECT_EQ(saved["빈칸추론mode"], 2);
    EXPECT_EQ(saved["빈칸추론normal_max_val"], "6");
    EXPECT_EQ(saved["빈칸추론content_change_mode"], 2);
}

TEST_F(OptionsStoreTest, LoadingReadsEveryStoredForm) {
    // nothing stored: the table's values
    ojson v = load_dialog_values(path, table);
    // The defaults are "1" to "4" for normal, "10" as the hard maximum, mode 1, paraphrase off,
    // difficulty 2 and content change 0.
    EXPECT_EQ(v["빈칸추론normal_min_val"], "1");
    EXPECT_EQ(v["빈칸추론hard_max_val"], "10");
    EXPECT_EQ(v["빈칸추론mode"], 1);
    EXPECT_EQ(v["빈칸추론paraphrase_enabled"], false);
    EXPECT_EQ(v["빈칸추론difficulty_level"], 2);
    EXPECT_EQ(v["빈칸추론content_change_mode"], 0);
    // the dashboard's form: integers, a null content change; a text mode; a broken level
    write_file(path, R"({"빈칸추론normal_min_val": 3, "빈칸추론normal_max_val": 7.0, "빈칸추론mode": "2",
                        "빈칸추론paraphrase_enabled": 1, "빈칸추론length_level": "abc",
                        "빈칸추론content_change_mode": null, "빈칸추론difficulty_level": null})");
    options::OptionsRead::Status st{};
    v = load_dialog_values(path, table, &st);
    EXPECT_EQ(st, options::OptionsRead::Status::Ok);
    EXPECT_EQ(v["빈칸추론normal_min_val"], "3");
    EXPECT_EQ(v["빈칸추론normal_max_val"], "7");
    EXPECT_EQ(v["빈칸추론mode"], 2);
    EXPECT_EQ(v["빈칸추론paraphrase_enabled"], true);
    EXPECT_TRUE(v["빈칸추론length_level"].is_null());  // no selection in that row
    EXPECT_EQ(v["빈칸추론content_change_mode"], 0);
    EXPECT_EQ(v["빈칸추론difficulty_level"], 2);
    // a round trip writes the bounds back as text and the content change as 0
    ASSERT_TRUE(save_dialog_values(options::OptionsStore(path), table, v));
    const ojson saved = ojson::parse(read_bytes(path).toStdString());
    EXPECT_EQ(saved["빈칸추론normal_min_val"], "3");
    EXPECT_EQ(saved["빈칸추론content_change_mode"], 0);
    EXPECT_EQ(saved["빈칸추론length_level"], 2);  // a row without a selection writes its default
    // an unparsable file loads the defaults and says so
    write_file(path, "{not json");
    v = load_dialog_values(path, table, &st);
    EXPECT_EQ(st, options::OptionsRead::Status::ParseError);
    EXPECT_EQ(v["빈칸추론normal_max_val"], "4");
}

TEST_F(OptionsStoreTest, AFileThatIsNoObjectIsKeptAsideAndReplacedByTheDialogsKeys) {
    // Both a broken object and a valid array count as "no object". The old bytes go unchanged to
    // ".bak", and the new file holds only the dialog's nine keys.
    for (const QByteArray& old : {QByteArray("{\"빈칸추론mode\": 2,, broken"), QByteArray("[1, 2, 3]")}) {
        SCOPED_TRACE(old.toStdString());
        // The ".bak" from the previous round is removed, so each round checks its own copy.
        QFile::remove(path + ".bak");
        write_file(path, old);
        QString error;
        ASSERT_TRUE(save_dialog_values(options::OptionsStore(path), table, typed_values(), &error)) << error.toStdString();
        EXPECT_EQ(read_bytes(path + ".bak"), old);
        const ojson saved = ojson::parse(read_bytes(path).toStdString());
        EXPECT_EQ(saved.size(), 9u);
        EXPECT_EQ(saved["빈칸추론mode"], 2);
    }
}

TEST_F(OptionsStoreTest, AnUnreadableFileIsNeverWrittenAndTheFailureIsReturned) {
    const QByteArray old = R"({"추론mode": 2, "빈칸추론mode": 1})";
    write_file(path, old);
    int reads = 0;
    // The injected reader always reports an IO error. The save must read once, refuse to write and
    // return the reader's error text; the file keeps its bytes and no ".bak" is made.
    const options::OptionsStore store(path, [&](const QString&) {
        ++reads;
        JsonStore::Loaded l;
        l.status = JsonStore::LoadStatus::IoError;
        l.error = "Permission denied";
        return l;
    });
    QString error;
    EXPECT_FALSE(save_dialog_values(store, table, typed_values(), &error));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(read_bytes(path), old);
    EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    // The failure text puts the path on the first line and the error on the second.
    EXPECT_EQ(options::save_failure_text(path, error),
              QStringLiteral("옵션 파일을 저장하지 못했습니다: %1\nPermission denied").arg(path));
}

TEST_F(OptionsStoreTest, JsonStoreTellsAnIoFailureFromAParseFailureWhileReadKeepsItsAnswer) {
    const QString dir_path = QDir(home.path()).filePath("a_folder.json");
    QDir().mkpath(dir_path);
    const QString bad = QDir(home.path()).filePath("bad.json");
    write_file(bad, "{oops");
    // A folder gives IoError, bad JSON gives ParseError and an absent file gives Missing. read
    // returns the default it was given for both failures and reports Unreadable for each.
    EXPECT_EQ(JsonStore(dir_path).load().status, JsonStore::LoadStatus::IoError);
    EXPECT_EQ(JsonStore(bad).load().status, JsonStore::LoadStatus::ParseError);
    EXPECT_EQ(JsonStore(QDir(home.path()).filePath("none.json")).load().status, JsonStore::LoadStatus::Missing);
    for (const QString& p : {dir_path, bad}) {
        JsonStore::ReadStatus st{};
        EXPECT_EQ(JsonStore(p).read(ojson{{"d", 1}}, &st), (ojson{{"d", 1}}));
        EXPECT_EQ(st, JsonStore::ReadStatus::Unreadable);
    }
    // a writer of another file that holds a list keeps its behaviour (no .bak for a list)
    const QString list = QDir(home.path()).filePath("list.json");
    write_file(list, "[1]");
    EXPECT_TRUE(JsonStore(list).write(ojson::array({2})));
    EXPECT_FALSE(QFileInfo::exists(list + ".bak"));
}

TEST_F(OptionsStoreTest, TheDashboardAndTheMigrationSaveThroughTheStore) {
    // the options file's place is taken by a folder: the dashboard's save refuses
    QDir().mkpath(path);
    make_questions::OptionsDashboardModel model;
    QString error;
    EXPECT_FALSE(model.save_all_options(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
    QDir(path).removeRecursively();
    // an unparsable file: kept aside, then rewritten in the dashboard's form
    write_file(path, "{broken");
    make_questions::OptionsDashboardModel model2;
    ASSERT_TRUE(model2.save_all_options(&error));
    EXPECT_EQ(read_bytes(path + ".bak"), QByteArray("{broken"));
    // the migration keeps other keys and sets its flag
    write_file(path, R"({"내용일치mode": 1, "빈칸추론mode": 2})");
    // The migration resets 내용일치mode to 0, keeps 빈칸추론mode at 2 and sets MIGRATION_FLAG to true.
    EXPECT_TRUE(options::migrate_naeyongilchi_mode_defaults(path));
    const ojson saved = ojson::parse(read_bytes(path).toStdString());
    EXPECT_EQ(saved["내용일치mode"], 0);
    EXPECT_EQ(saved["빈칸추론mode"], 2);
    EXPECT_EQ(saved[options::MIGRATION_FLAG], true);
}
