// The main frame's openers of the option dialogs: the subclass of make_questions::OptionOpeners
// that builds each type's dialog with what its opener passes (parent = the main frame's
// master, its font and the frame; the workbook, composer row, passage ids and options file
// where the type's opener takes them), makes it application-modal over its owner and returns
// at once; and the review window's dispatcher with its variants. 동형문제 stays with the plain
// openers (its sample editor is another window).
#pragma once

#include <QString>

#include "make_questions/option_openers.h"
#include "question_options/option_dialog_specs.h"

class FrameHost;

namespace question_options {

class QuestionOptionsPopup;

class DialogOpeners : public make_questions::OptionOpeners {
public:
    DialogOpeners(FrameHost& frame, make_questions::MakeQuestionsSelection& sel) : OptionOpeners(sel), frame_(frame) {}

    // The type's opener (the dialog, or none when it could not be built). The options file
    // is args.options_file_path when given; else, for the types whose opener takes the
    // composer, the composer's own file when args.manual_mocktest_popup is one; else the
    // global file.
    QObject* open(const QString& type, const make_questions::OpenerArgs& args = {}) override;
    // 검토창option_popup's table: the review variants of 어휘3단계, 함축의미, 순서, 삽입,
    // 요약, 영작1, 영작2, 주제영작 and 빈칸추론, the plain openers for the others (동형문제
    // included); a type outside the table opens nothing.
    QObject* open_for_review(const QString& base) override;

    // What the type's opener passes to its dialog (besides parent, font and main frame).
    OptionDialogKeywords keywords_for(const DialogSpec& spec, const make_questions::OpenerArgs& args) const;
    // 지문분석_option: the box "Info" / "지문분석 옵션 기능은 준비 중입니다."; opens nothing.
    void 지문분석_option();

private:
    QuestionOptionsPopup* show_modal(const DialogSpec& spec, const OptionDialogKeywords& kw);
    FrameHost& frame_;
};

// Installs the dialogs: the main frame's openers (through the make-questions state's
// factory) and the options dashboard's registry of dialog classes. The assembly calls it.
void install_option_dialogs(FrameHost& frame);

}  // namespace question_options
