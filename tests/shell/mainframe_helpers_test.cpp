// The shell's small services: font choice, text-box colours, the stored tooltip flag,
// the export layout state, keep-awake and the folder opener.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/atomic_file.h"
#include "platform/fernet.h"
#include "platform/json_store.h"
#include "core/app_state.h"
#include "export_window/export_layout_state.h"
#include "core/font_handler.h"
#include "core/support_links.h"
#include "core/system_power.h"
#include "shell/tooltip_settings.h"
#include "core/ui_theme.h"
#include "support/test_support.h"

#include <csignal>

// The cases show a fixed preference, not installed order: "나눔고딕" wins over "Nanum Gothic" listed
// before it, "나눔 고딕" is accepted, and '@' names, the coding variant and lowercase spelling don't
// match, leaving 굴림.
TEST(MainframeFont, FirstInstalledNanumNameElseGulim) {
    struct Case {
        QStringList installed;
        QString expected;
    };
    const Case cases[] = {
        {{"Arial", "Nanum Gothic", "나눔고딕"}, "나눔고딕"},
        {{"Arial", "Nanum Gothic"}, "Nanum Gothic"},
        {{"나눔 고딕", "DejaVu Sans"}, "나눔 고딕"},
        {{"@나눔고딕", "NanumGothicCoding", "nanum gothic"}, "굴림"},  // '@' names and near misses
        {{}, "굴림"},
    };
    // The installed list is joined with commas into the failure message to identify the case.
    for (const Case& c : cases) EXPECT_EQ(FontHandler::choose_family(c.installed), c.expected) << c.installed.join(",").toStdString();

    FontHandler h;
    // default_font stays empty until set_default_font; without a family source it behaves as if
    // nothing were installed and picks 굴림.
    EXPECT_TRUE(h.default_font().isEmpty());
    h.set_default_font();  // no source: nothing installed
    EXPECT_EQ(h.default_font(), "굴림");
    h.set_family_source([] { return QStringList{"Nanum Gothic"}; });
    h.set_default_font();
    EXPECT_EQ(h.default_font(), "Nanum Gothic");
}

TEST(MainframeTheme, TextBoxColoursFollowAppearance) {
    ui_theme::set_appearance_mode("Dark");
    // Dark gives #2b2b2b with white text and Light gives white with black text.
    EXPECT_EQ(ui_theme::get_text_widget_colors().fg_color, "#2b2b2b");
    EXPECT_EQ(ui_theme::get_text_widget_colors().text_color, "white");
    ui_theme::set_appearance_mode("Light");
    EXPECT_EQ(ui_theme::get_text_widget_colors().fg_color, "white");
    EXPECT_EQ(ui_theme::get_text_widget_colors().text_color, "black");
    ui_theme::set_appearance_mode("System");
    // In System mode the injected probe decides: false gives the light colours, true the dark
    // ones.
    ui_theme::set_system_dark_probe([] { return false; });
    EXPECT_EQ(ui_theme::get_text_widget_colors().fg_color, "white");
    ui_theme::set_system_dark_probe([] { return true; });
    EXPECT_EQ(ui_theme::get_text_widget_colors().fg_color, "#2b2b2b");
    // The empty probe is restored so later tests don't inherit this one.
    ui_theme::set_system_dark_probe({});
}

TEST(MainframeTooltipSettings, ReadsTrueByDefaultAndRoundTrips) {
    testing_support::TempHome home;
    const QString path = tooltip_settings::settings_file();
    EXPECT_TRUE(path.endsWith("/.my_application_data/settings.enc"));
    // A missing settings file reads as true, the default.
    EXPECT_TRUE(tooltip_settings::load_settings());  // missing

    ASSERT_TRUE(tooltip_settings::save_settings(false));
    EXPECT_FALSE(tooltip_settings::load_settings());
    // an independent Fernet reader sees "False" under key.key
    const auto r = testing_support::run_python(
        "import sys\nfrom cryptography.fernet import Fernet\n"
        "k=open(sys.argv[1],'rb').read().strip()\nprint(Fernet(k).decrypt(open(sys.argv[2],'rb').read()).decode())",
        {state::key_file(), path});
    // The stored plaintext must be exactly "False", readable by Python's Fernet with the same key
    // file.
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "False") << r.err.toStdString();
    // The file must have neither group nor other read permission.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // a token made under another key, and garbage: both read as true
    const Fernet other(Fernet::generate_key());
    ASSERT_TRUE(atomic_file::write(path, other.encrypt("False")));
    // A token from another key fails to decrypt and garbage is no token; both read as the default
    // true rather than failing.
    EXPECT_TRUE(tooltip_settings::load_settings());
    ASSERT_TRUE(atomic_file::write(path, "not a token"));
    EXPECT_TRUE(tooltip_settings::load_settings());
    ASSERT_TRUE(tooltip_settings::save_settings(true));
    EXPECT_TRUE(tooltip_settings::load_settings());
}

TEST(MainframeExportLayout, SavedOptionsWithTheirFallbacks) {
    testing_support::TempHome home;
    // no files: the defaults
    const ExportLayoutState d(export_layout::load_export_ui_options());
    // With no files: one column, borders, a new page per section, count 4, and margins kept as
    // text like "1.5".
    EXPECT_FALSE(d.layout.two_column);
    EXPECT_TRUE(d.layout.border_flag);
    EXPECT_TRUE(d.layout.new_page_per_section);
    EXPECT_EQ(d.layout.page_break_after_passages_count, 4);
    EXPECT_EQ(d.margin_top, "1.5");
    EXPECT_EQ(d.col_spacing, "1.27");
    EXPECT_EQ(d.layout.col_spacing, 1.27);
    EXPECT_FALSE(d.mirror_margins);
    // The count is 4, yet page_break_after_passages() returns 0 because page breaks are not
    // enabled.
    EXPECT_EQ(d.layout.page_break_after_passages(), 0);
    EXPECT_TRUE(d.layout.book_cover_path.endsWith("bookcovers/default_bookcover01.docx"));

    // the layout file is the fallback of the last-checkbox-state file
    JsonStore(export_layout::편집옵션_last_state_file())
        .write(ojson{{"two_column", 1}, {"border_flag", "x"}, {"page_break_after_passages_count", ""},
                     {"margin_left", 2.5}, {"mirror_margins", "YES"}, {"page_break_after_passages_enabled", 1}});
    // From the layout file: 1 reads as true; "x" is no whole number so border_flag keeps its
    // default; "" keeps count 4; 2.5 is kept as text "2.5" and number 2.5; "YES" turns mirroring
    // on; enabled 1 makes the break count 4.
    const ExportLayoutState a(export_layout::load_export_ui_options());
    EXPECT_TRUE(a.layout.two_column);
    EXPECT_TRUE(a.layout.border_flag);  // not a whole number
    EXPECT_EQ(a.layout.page_break_after_passages_count, 4);  // empty
    EXPECT_EQ(a.margin_left, "2.5");
    EXPECT_EQ(a.layout.margin_left, 2.5);
    EXPECT_TRUE(a.mirror_margins);
    EXPECT_TRUE(a.layout.enable_mirror_margins);
    EXPECT_EQ(a.layout.page_break_after_passages(), 4);

    JsonStore(export_layout::EXPORT_QUESTONS_LAST_CHECKBOX_STATE())
        .write(ojson{{"export_ui_options", {{"page_break_after_passages_count", "-3"}, {"mirror_margins", 0},
                                            {"separate_answer_key", "1"}}}});
    // Once the checkbox-state file exists its export_ui_options win: "-3" keeps count 4, 0 turns
    // mirroring off, "1" turns on separate_answer_key, and two_column returns to its default.
    const ExportLayoutState b(export_layout::load_export_ui_options());
    EXPECT_EQ(b.layout.page_break_after_passages_count, 4);  // not positive
    EXPECT_FALSE(b.mirror_margins);
    EXPECT_TRUE(b.layout.separate_answer_key);
    EXPECT_FALSE(b.layout.two_column);  // the layout file is no longer read

    QFile::remove(export_layout::EXPORT_QUESTONS_LAST_CHECKBOX_STATE());
    atomic_file::write(export_layout::편집옵션_last_state_file(), "{broken");
    // With the checkbox file gone and the layout file broken JSON, loading yields an empty object
    // instead of failing.
    EXPECT_EQ(export_layout::load_export_ui_options(), ojson::object());

    // No presets file gives an empty object; after a write the named preset is read back.
    EXPECT_EQ(export_layout::EXPORT_QUESTIONS_load_presets_from_file(), ojson::object());
    JsonStore(export_layout::EXPORT_QUESTIONS_PRESETS_FILE()).write(ojson{{"내 프리셋", {{"a", true}}}});
    EXPECT_TRUE(export_layout::EXPORT_QUESTIONS_load_presets_from_file().contains("내 프리셋"));
}

TEST(MainframeExportLayout, BookCoverFoundWithOrWithoutNumericPrefix) {
    testing_support::TempHome home;
    QTemporaryDir prog;
    const QString covers = QDir(prog.path()).filePath("assets/bookcovers");
    // The program folder is pointed at the temporary directory, so covers are looked up under its
    // assets/bookcovers.
    state::load(prog.path());
    EXPECT_FALSE(export_layout::_find_book_cover_by_basename("default_bookcover01.docx"));  // no folder
    QDir().mkpath(covers);
    // Each temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(QDir(covers).filePath("3_default_bookcover01.docx")).open(QIODevice::WriteOnly);
    QFile(QDir(covers).filePath("x3_other.docx")).open(QIODevice::WriteOnly);
    auto found = export_layout::_find_book_cover_by_basename("default_bookcover01.docx");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->endsWith("/3_default_bookcover01.docx"));
    // A digits-and-underscore prefix is allowed, so "3_" matches while "x3_" does not.
    EXPECT_FALSE(export_layout::_find_book_cover_by_basename("other.docx"));  // "x3_" is no number
    QFile(QDir(covers).filePath("default_bookcover01.docx")).open(QIODevice::WriteOnly);
    // Once an unprefixed file exists, the exact name is returned instead of the prefixed one.
    EXPECT_TRUE(export_layout::_find_book_cover_by_basename("default_bookcover01.docx")->endsWith("/default_bookcover01.docx"));
    EXPECT_FALSE(export_layout::_find_book_cover_by_basename("default_bookcover01.docx")->endsWith("3_default_bookcover01.docx"));
}

TEST(MainframeKeepAwake, ChildThatIgnoresTerminateIsKilledAfterGrace) {
    // a stand-in for caffeinate that ignores SIGTERM
    auto handle = system_power::start_keep_awake_child(
        "/usr/bin/python3", {"-c", "import signal,time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\ntime.sleep(60)"});
    ASSERT_TRUE(handle);
    // wait until it ignores SIGTERM (bit 15 of SigIgn in /proc)
    ASSERT_TRUE(testing_support::wait_until(
        [&] {
            // SigIgn is a hex mask where signal n is bit n-1, so SIGTERM (15) is 1 << 14; waiting
            // for it ensures the SIGTERM comes after the handler is set, otherwise the child would
            // end at once and the grace check would fail.
            QFile status(QStringLiteral("/proc/%1/status").arg(handle->pid));
            if (!status.open(QIODevice::ReadOnly)) return false;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("SigIgn:")) return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << 14)) != 0;
            return false;
        },
        testing_support::kPatienceMs, testing_support::Events::Hold));
    QElapsedTimer t;
    t.start();
    // end_child must still succeed, after waiting close to its 500 ms grace (450 allows timer
    // slack), and kill(pid, 0) failing shows the process no longer exists.
    EXPECT_TRUE(system_power::end_child(*handle, 500));
    EXPECT_GE(t.elapsed(), 450);
    EXPECT_NE(::kill(static_cast<pid_t>(handle->pid), 0), 0);

    // an obedient child ends at once; no handle is a no-op
    auto h2 = system_power::start_keep_awake_child("sleep", {"60"});
    ASSERT_TRUE(h2);
    // sleep ends on SIGTERM, so end_child returns well within its 2000 ms grace.
    EXPECT_TRUE(system_power::end_child(*h2, 2000));
    system_power::allow_sleep(std::nullopt);
#if !defined(__APPLE__) && !defined(_WIN32)
    // On Linux prevent_sleep is expected to return false.
    EXPECT_FALSE(system_power::prevent_sleep());  // Linux does nothing
#endif
}

TEST(MainframeKeepAwake, OrphanedCaffeinateOfTheSameUserOnly) {
    const QString ps =
        "  101 kim      /usr/bin/caffeinate\n"
        "  102 lee      /usr/bin/caffeinate\n"
        "  103 kim      caffeinate\n"
        "  104 kim      /usr/bin/caffeinated\n"
        "garbage line\n";
    // Rows are pid, user, command; only the given user's rows whose command's last path part is
    // exactly caffeinate count, so the other user's row, "caffeinated" and the garbage line are
    // skipped, leaving 101 and 103.
    EXPECT_EQ(system_power::orphaned_caffeinate_pids(ps, "kim"), (QList<qint64>{101, 103}));
}

TEST(MainframeLinks, FolderAndPagesOpenThroughAnArgumentList) {
    QList<QStringList> started;
    // The injected starter records program plus arguments and reports success without starting
    // anything.
    support_links::set_process_starter([&](const QString& program, const QStringList& args) {
        started << (QStringList{program} + args);
        return true;
    });
    // With no URL opener, the help page is expected to go through the process starter as well.
    support_links::set_url_opener({});
    QTemporaryDir dir;
    // Spaces and a semicolon in the name reach the starter as one unchanged argument, and
    // open_folder opens the file's cleaned parent folder.
    const QString file = QDir(dir.path()).filePath("a b; rm -rf x.xlsx");
    EXPECT_TRUE(support_links::open_folder(file));
    EXPECT_FALSE(support_links::open_folder(""));
    EXPECT_FALSE(support_links::open_folder("/no/such/folder/x.xlsx"));
    support_links::open_help_webpage();
    // Only two starts: the empty path and the missing folder return false without starting
    // anything.
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0].value(1), QDir::cleanPath(dir.path()));
    EXPECT_EQ(started[1].value(1), support_links::manual_page());
    // The default starter is restored for later tests.
    support_links::set_process_starter({});
}
