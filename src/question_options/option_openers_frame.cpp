/*
 * Builds the keywords each question type's option dialog receives from the main frame and the
 * opener's arguments, creates the dialog by its class name, and shows it application-modal over
 * its owner without waiting for it to close. open looks up the type's spec and falls back to the
 * base openers when there is none. open_for_review sends some types to a stripped review variant.
 * install_option_dialogs registers the dialog classes and sets the make-questions factory, so each
 * selection gets a DialogOpeners bound to this frame.
 */
#include "question_options/option_openers_frame.h"

#include <exception>

#include "core/prompts_dialog.h"
#include "core/app_state.h"
#include "make_questions/make_questions_state.h"
#include "question_options/manual_mocktest_composer.h"
#include "question_options/question_options_dialog.h"
#include "widgets/frame_host_widget.h"
#include "workbook/open_workbook.h"
#include "widgets/window_placement_widget.h"

namespace question_options {

using make_questions::OpenerArgs;

// The options file is chosen by precedence: a non-empty args.options_file_path wins, then the
// composer's own non-empty file. Otherwise the keyword stays unset and the dialog chooses the file
// itself.
OptionDialogKeywords DialogOpeners::keywords_for(const DialogSpec& spec, const OpenerArgs& args) const {
    OptionDialogKeywords kw;
    kw.parent = frame_.master_window();
    kw.default_font = frame_.font_family();
    kw.main_frame = &frame_;
    const bool takes_composer = spec.accepts(Keyword::manual_mocktest_popup);
    if (args.options_file_path && !args.options_file_path->isEmpty()) {
        kw.options_file_path = *args.options_file_path;
    } else if (takes_composer) {
        if (ManualMocktestComposer* c = composer_of(args.manual_mocktest_popup)) {
            const QString path = c->mocktest_options_file_path();
            if (!path.isEmpty()) kw.options_file_path = path;
        }
    }
    if (takes_composer && args.manual_mocktest_popup) kw.manual_mocktest_popup = args.manual_mocktest_popup;
    // Only specs that accept the mock flag get the workbook, row and passage keywords. Other
    // dialogs would refuse them and fail to construct.
    if (spec.accepts(Keyword::mock_flag)) {
        // the full parameter list; 자동실모flag only chooses the passage list
        const QString workbook = frame_.document().path();
        if (!workbook.isEmpty()) kw.excel_file = workbook;
        kw.실모flag = args.실모flag;
        if (args.실모flag && !args.수동출제할지문번호.isEmpty()) kw.수동출제할지문번호 = args.수동출제할지문번호;
        kw.row_idx = args.row_idx;
        kw.유형 = spec.type;
        if (!args.난이도.isEmpty()) kw.난이도 = args.난이도;
        kw.passage_ids = make_questions::passage_ids_for_opener(spec.type, args, sel_).trimmed();
    }
    return kw;
}

QuestionOptionsPopup* DialogOpeners::show_modal(const DialogSpec& spec, const OptionDialogKeywords& kw) {
    QuestionOptionsPopup* dialog = nullptr;
    // A constructor that refuses its keywords throws. The failure is logged by type and ends as a
    // null result rather than propagating to the caller.
    try {
        dialog = make_option_dialog(spec.class_name, kw);
    } catch (const std::exception& e) {
        state::app_logger().info(
            QStringLiteral("'%1' 옵션 창을 열지 못했습니다: %2").arg(spec.type, QString::fromUtf8(e.what())));
        return nullptr;
    }
    if (!dialog) return nullptr;
    // show_over_owner is used rather than exec, so the caller gets the live pointer back at once.
    // The dialog deletes itself on close.
    dialog->setWindowModality(Qt::ApplicationModal);
    window_placement::show_over_owner(dialog);
    return dialog;
}

QObject* DialogOpeners::open(const QString& type, const OpenerArgs& args) {
    const DialogSpec* spec = spec_for_type(type);
    if (!spec) return OptionOpeners::open(type, args);  // 동형문제: the sample editor's opener
    return show_modal(*spec, keywords_for(*spec, args));
}

QObject* DialogOpeners::open_for_review(const QString& base) {
    // 동형문제 is checked before the spec lookup because it has its own opener.
    if (base == QStringLiteral("동형문제")) return 동형문제_option();
    const DialogSpec* spec = spec_for_type(base);
    if (!spec) return nullptr;
    // The list is allocated once and never freed, so it is never destroyed at exit.
    static const auto& without_manual =
        *new QStringList{"어휘3단계", "함축의미", "순서", "삽입", "요약", "영작1", "영작2", "빈칸추론"};
    // The review variant starts from empty keywords and ignores opener arguments. 검토창에서넘어옴 hides
    // the manual button, and it is set for list members only, not for 주제영작.
    if (without_manual.contains(base) || base == QStringLiteral("주제영작")) {
        OptionDialogKeywords kw;
        kw.parent = frame_.master_window();
        kw.default_font = frame_.font_family();
        kw.main_frame = &frame_;
        kw.유형 = base;
        if (without_manual.contains(base)) kw.검토창에서넘어옴 = true;
        return show_modal(*spec, kw);
    }
    return open(base, {});
}

void DialogOpeners::지문분석_option() {
    prompts::show_box(frame_.master_window(), QStringLiteral("info"), QStringLiteral("Info"),
                      QStringLiteral("지문분석 옵션 기능은 준비 중입니다."));
}

void install_option_dialogs(FrameHost& frame) {
    register_option_dialogs();
    FrameHost* f = &frame;
    // The factory captures the frame by pointer, so the frame must outlive every DialogOpeners it
    // creates.
    frame.make_questions().option_openers_factory = [f](make_questions::MakeQuestionsSelection& sel) {
        return std::unique_ptr<make_questions::OptionOpeners>(std::make_unique<DialogOpeners>(*f, sel));
    };
}

}  // namespace question_options
