// The main frame as the windows opened from it see it: the owners of the state they share,
// the openers of the other windows, the UI font and the windows to place dialogs over, the
// table selection and the few refreshes of the left panel. The shell's MainFrame is the one
// implementation; a window takes a FrameHost& (or keeps a QPointer<FrameHost>) and so needs
// nothing of the shell.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class OpenWorkbook;
class UserSession;
class RunState;
struct ReviewState;
struct ExportState;
namespace make_questions {
class MakeQuestionsState;
}

// The owners of the state the windows share. The program assembly creates them (the
// account session is the application's) and hands them to the frame; a frame built
// without one makes its own.
struct FrameOwners {
    std::shared_ptr<OpenWorkbook> workbook;  // the open workbook, its table and undo
    std::shared_ptr<UserSession> account;
    std::shared_ptr<RunState> run;
    std::shared_ptr<make_questions::MakeQuestionsState> make_questions;
    std::shared_ptr<ReviewState> review;
    std::shared_ptr<ExportState> export_state;
};

// Openers of the windows of subsystems above the shell, filled by the program assembly
// (each subsystem's window half offers an install function). The frame does its own
// checks first; an empty opener logs the one "not available" line.
struct FrameOpeners {
    std::function<void()> make_questions;   // "Make Questions": the checks, then the window
    std::function<void()> prompt_editor;    // update_prompt: the plain custom prompt editor
    std::function<void()> custom_options;   // the custom options window (model choice)
    std::function<void()> passage_editor;   // "Editor", after the frame's checks
    // "Editor" first: raises the passage editor when one is open (true), else false
    std::function<bool()> raise_passage_editor;
    std::function<void()> review_window;    // edit_cell_main, after the frame's checks
    std::function<void()> options_dashboard;  // 설정 > "문제 옵션 관리"
    std::function<void()> preset_manager;     // 설정 > "동형문제 프리셋 관리" (stand-alone)
    // "Export Questions", after the frame's checks (the workbook can be read, 대기열 exists)
    std::function<void()> extract_checkbox;
    // "수동출제" of the make-questions window, after its checks: the hand-composed mock
    // exam's launcher; true when it opened
    std::function<bool(int passage_count)> question_count;
    // The workbook tools (library), after the frame's checks.
    std::function<void()> excel_merger;      // 파일 > "엑셀파일 합치기"
    std::function<void()> sheet_delete;      // 편집 > "현재 유형(시트) 삭제 툴", Control+Shift+Delete
    std::function<void()> sheet_create;      // 편집 > "새로운 시트 생성 툴"
    std::function<void()> sheet_rename;      // 편집 > "시트 이름 변경 툴"
    std::function<void()> passage_delete;    // 편집 > "특정 지문 전체 삭제 툴"
    std::function<void()> combined_sorting;  // 정렬 > "지문번호 정렬 툴"
    std::function<void()> sheet_sorting;     // 정렬 > "유형순서 정렬 툴"
    // The mock-exam sheet's row menu (mocktest): "유형별 정렬" and "유형별 정렬 세팅".
    std::function<void()> sort_by_question_type;
    std::function<void()> question_type_sort_settings;
    // "Load from", after the edit-mode refusal and with the left-panel tooltips suspended:
    // the exam-library chooser (which binds them again when it closes)
    std::function<void()> library_chooser;
};

class FrameHost : public QWidget {
    // no Q_OBJECT: no signals or slots
public:
    FrameHost(QWidget* parent, FrameOwners owners) : QWidget(parent), owners_(std::move(owners)) {}

    // ---- the owners of shared state and the openers ------------------------------------
    OpenWorkbook& document() const { return *owners_.workbook; }
    UserSession& account() const { return *owners_.account; }
    RunState& run() const { return *owners_.run; }
    make_questions::MakeQuestionsState& make_questions() const { return *owners_.make_questions; }
    ReviewState& review() const { return *owners_.review; }
    ExportState& export_state() const { return *owners_.export_state; }
    const FrameOwners& owners() const { return owners_; }
    FrameOpeners& openers() { return openers_; }

    // ---- what the windows read -----------------------------------------------------------
    virtual QWidget* master_window() const = 0;  // the application window (none in some tests)
    virtual const QString& font_family() const = 0;  // the UI font chosen at start
    // The program's folder (assets, hwp templates).
    virtual const QString& base_path() const = 0;
    virtual bool edit_mode() const = 0;
    virtual bool is_logged_in() const = 0;  // signed in, or holding a token
    virtual QString username() const = 0;

    // ---- the table (its rows are the open workbook's) -------------------------------------
    virtual std::vector<int> selected_rows() const = 0;  // ascending
    virtual void select_rows(const std::vector<int>& rows, int focus_row = -1) = 0;
    virtual void scroll_to_row(int row) = 0;

    // ---- the left panel -----------------------------------------------------------------
    virtual void update_run_button_state() = 0;
    virtual void update_filepath_label() = 0;
    virtual void reset_progress() = 0;  // the bar back to 0
    virtual void attach_tooltip(QWidget* widget, const QString& text, int delay_ms = 500) = 0;
    // The six left-panel button tooltips bound again (after a window that suspended them).
    virtual void rebind_all_menubutton_tooltips() = 0;

    // ---- roads of the frame the windows take ------------------------------------------------
    // Asks where to save a workbook that was never saved ("새파일저장").
    virtual void new_새파일저장묻기() = 0;
    virtual void edit_cell_main() = 0;  // the review window over the selected row, after the checks

private:
    FrameOwners owners_;
    FrameOpeners openers_;
};
