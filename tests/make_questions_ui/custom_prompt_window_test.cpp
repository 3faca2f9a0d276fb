// The two "커스텀 프롬프트 편집" windows driven offscreen: the model choice and its options
// file, the prompt written back as UTF-8, the preset row, and Escape saving nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "make_questions/custom_option_window.h"
#include "make_questions/custom_prompt.h"
#include "make_questions/custom_prompt_window.h"
#include "make_questions/selection_presets.h"
#include "core/app_state.h"
#include "support/test_support.h"
#include "support_ui/custom_option_parts.h"

using namespace make_questions;
using testing_support::parts;
using testing_support::run_python;
using testing_support::TempHome;

namespace {

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only returns from this helper when the open fails, so the calling
// test keeps running and shows the failure again through later mismatches.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// The setter records every call it gets: true adds 1 and false adds 100. A final value of 1
// therefore means exactly one call, and that call passed true.
TEST(CustomOptionWindow, FirstUseStoresTheDefaultModelAndTicksTheBox) {
    TempHome home;
    int ticks = 0;
    CustomOptionWindow w(nullptr, [&](bool on) { ticks += on ? 1 : 100; });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("커스텀 프롬프트 편집"));
    // A fresh TempHome has no options file, so the window falls back to the GPT-4o display name
    // and checks its radio button.
    EXPECT_EQ(parts(w).last_ai, QStringLiteral("OpenAI GPT-4o"));
    EXPECT_TRUE(w.model_button(QStringLiteral("OpenAI GPT-4o"))->isChecked());
    w.text_box()->setPlainText(QStringLiteral("  요약해 주세요\n"));
    // OK maps the display name to the id "gpt-4o" and writes only that key into the options file.
    // It also stores the prompt without its leading blanks and trailing newline.
    w.ok_button()->click();
    EXPECT_EQ(w.selected_ai(), QStringLiteral("gpt-4o"));
    EXPECT_EQ(read_file(state::OPTIONS_FILE()), QByteArray("{\"last_ai\":\"gpt-4o\"}"));
    EXPECT_EQ(read_file(custom_prompt_file()), QStringLiteral("요약해 주세요").toUtf8());
    EXPECT_EQ(ticks, 1);
}

TEST(CustomOptionWindow, KeepsTheVoiceKeysAndReadsACp949Prompt) {
    TempHome home;
    // The two keys that have nothing to do with the model are here to show that saving keeps them
    // beside the new last_ai.
    write_file(state::OPTIONS_FILE(), R"({"last_voice":"shimmer","tts_speed":0.5,"last_ai":"gemini-2.5-flash"})");
    // Python writes the prompt in cp949, so the window has to read a file that is not UTF-8. The
    // exit code is checked before the window is built.
    auto r = run_python(QStringLiteral("import sys\nopen(sys.argv[1],'w',encoding='cp949').write('  한국어 프롬프트  ')"),
                        {custom_prompt_file()});
    ASSERT_EQ(r.exit_code, 0);
    CustomOptionWindow w(nullptr);  // from the menu: no setter
    // The stored id "gemini-2.5-flash" comes back as its display name, and the prompt read from
    // the file is trimmed of its surrounding blanks.
    EXPECT_EQ(parts(w).last_ai, QStringLiteral("Google Gemini 2.5 flash"));
    EXPECT_EQ(w.text_box()->toPlainText(), QStringLiteral("한국어 프롬프트"));
    w.model_button(QStringLiteral("OpenAI GPT-5"))->click();
    // confirm() is called directly rather than through the OK button. It still writes both files
    // even though no setter was given.
    w.confirm();
    EXPECT_EQ(w.selected_ai(), QStringLiteral("gpt-5"));
    const ojson all = load_app_options();
    EXPECT_EQ(all, ojson::parse(R"({"last_voice":"shimmer","tts_speed":0.5,"last_ai":"gpt-5"})"));
    EXPECT_EQ(read_file(custom_prompt_file()), QStringLiteral("한국어 프롬프트").toUtf8());  // now UTF-8
}

// Escape has to drop both the text edit and the model click. No options file appears, the earlier
// prompt "old" stays, the setter never runs and selected_ai() stays empty.
TEST(CustomOptionWindow, EscapeSavesNothing) {
    TempHome home;
    save_custom_prompt(QStringLiteral("old"));
    bool ticked = false;
    CustomOptionWindow w(nullptr, [&](bool) { ticked = true; });
    // Showing the window lets the key click reach it, and lets isVisible() prove afterwards that
    // Escape closed it.
    w.show();
    w.text_box()->setPlainText(QStringLiteral("new text"));
    w.model_button(QStringLiteral("Claude Sonnet 4.5"))->click();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.selected_ai().has_value());
    EXPECT_FALSE(ticked);
    EXPECT_FALSE(QFileInfo::exists(state::OPTIONS_FILE()));
    EXPECT_EQ(read_file(custom_prompt_file()), QByteArray("old"));
}

TEST(CustomPromptPresetRow, SaveReplaceLoadAndDelete) {
    TempHome home;
    CustomOptionWindow w(nullptr);
    PromptPresetControls& p = w.presets();
    QComboBox* combo = p.combo();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);  // no name shown at first

    w.text_box()->setPlainText(QStringLiteral(" first prompt "));
    // Three spaces trim to an empty name, so nothing is saved and the presets file is not even
    // created.
    p.name_entry()->setText(QStringLiteral("   "));
    w.save_button()->click();  // blanks only: nothing
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(QFileInfo::exists(custom_prompt_presets_file()));

    p.name_entry()->setText(QStringLiteral(" A "));
    w.save_button()->click();
    EXPECT_EQ(p.name_entry()->text(), QString());  // emptied after a save
    EXPECT_EQ(combo->currentText(), QStringLiteral("A"));
    // The previous save emptied the name entry, so this click is another blank-name case.
    w.save_button()->click();  // again without a name: nothing
    w.text_box()->setPlainText(QStringLiteral("second"));
    p.name_entry()->setText(QStringLiteral("B"));
    w.save_button()->click();
    w.text_box()->setPlainText(QStringLiteral("first, replaced"));
    p.name_entry()->setText(QStringLiteral("A"));
    // Saving under "A" a second time replaces its prompt. The order check then shows that "A"
    // stays first instead of moving behind "B".
    w.save_button()->click();
    EXPECT_EQ(preset_names(load_custom_prompt_presets()), (QStringList{"A", "B"}));  // A keeps its place

    // picking a name loads its prompt
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit textActivated, because Qt sends that signal only on user
    // interaction. The test emits it by hand so that the prompt loads.
    emit combo->textActivated(QStringLiteral("B"));
    EXPECT_EQ(w.text_box()->toPlainText(), QStringLiteral("second"));

    // deleting shows the first remaining name; deleting the last leaves the box empty
    w.delete_button()->click();
    EXPECT_EQ(preset_names(load_custom_prompt_presets()), QStringList{"A"});
    EXPECT_EQ(combo->currentText(), QStringLiteral("A"));
    w.delete_button()->click();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    // When every preset is gone, the file is kept and holds an empty JSON object.
    EXPECT_EQ(read_file(custom_prompt_presets_file()), QByteArray("{}"));
    EXPECT_EQ(w.text_box()->toPlainText(), QStringLiteral("second"));  // the text box keeps its content
}

TEST(CustomPromptWindow, SelectWritesThePromptCloseSavesNothing) {
    TempHome home;
    {
        // The constructor argument becomes the text box's starting content.
        auto* w = new CustomPromptWindow(QStringLiteral("existing prompt"));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("커스텀 프롬프트 편집"));
        EXPECT_EQ(w->minimumSize(), QSize(600, 400));
        EXPECT_EQ(w->text_box()->toPlainText(), QStringLiteral("existing prompt"));
        EXPECT_EQ(w->presets().combo()->placeholderText(), QStringLiteral("불러올 이름 선택"));
        w->text_box()->setPlainText(QStringLiteral("\n  edited  \n"));
        w->show();
        // Closing by the close box after an edit must not create the prompt file.
        w->close();  // the close box
        EXPECT_FALSE(QFileInfo::exists(custom_prompt_file()));
    }
    // An empty starting prompt, followed by a preset save and then Select.
    auto* w = new CustomPromptWindow(QString());
    w->show();
    w->text_box()->setPlainText(QStringLiteral("\n  새 프롬프트  \n"));
    w->presets().name_entry()->setText(QStringLiteral("저장본"));
    w->save_button()->click();
    // The preset stores the same trimmed text that Select later writes.
    EXPECT_EQ(preset_prompt(load_custom_prompt_presets(), QStringLiteral("저장본")), QStringLiteral("새 프롬프트"));
    w->select_button()->click();
    EXPECT_FALSE(w->isVisible());
    // Select hides the window and writes the trimmed prompt into the custom prompt file as UTF-8.
    EXPECT_EQ(read_file(custom_prompt_file()), QStringLiteral("새 프롬프트").toUtf8());
}
