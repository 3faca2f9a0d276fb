// The two-list import dialogs of the exam library: "모의고사 지문 불러오기"
// (`LoadQuestionsPopup`, passages into 대기열) and "모의고사 변형문제 불러오기"
// (`LoadQuestions_변형문제`, passages with their ready-made variant questions). One frame,
// its differences kept in an ImportKind: the teacher picks grade, year and month, fetches
// the exam's workbook into the left list, copies passages into the right list, orders them
// and imports them into the open workbook or a new one.
//
// The listing and the downloads are waited for on a worker thread; the dialog's controls
// are disabled meanwhile and the window stays responsive.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "library/exam_library.h"
#include "library/import_list.h"
#include "platform/owned_thread.h"
#include "workbook/open_workbook.h"

namespace testing_support {
struct ExamImportDialogParts;
}

class FrameHost;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace library {

class MultiDragDropTreeview;
class ToolTip;

struct ImportKind {
    bool variant = false;
    QString title;
    QString second_heading;
    QString count_format;  // "%1" is the count
    int id_column_width = 200;
    QString existing_label;
    bool new_at_start = false;
    bool action_follows_target = true;
    bool preview_per_fetch = false;  // previews keyed by id, emptied at each fetch
    QString done_line;

    static ImportKind passages();
    static ImportKind variants();
};

class ExamImportDialog : public QWidget {
    Q_OBJECT

public:
    ExamImportDialog(FrameHost& frame, ImportKind kind, QString workbook_path, QString base_url);
    ~ExamImportDialog() override;

    // Total time-out of the listing request (seconds); tests make it short.
    static void set_listing_timeout_for_tests(double seconds);

    const ImportKind& kind() const { return kind_; }
    // True while the listing or a download is waited for.
    bool busy() const { return busy_ > 0; }
    QString last_fetched() const { return last_fetched_; }
    QString workbook_path() const { return workbook_path_; }
    QString preview_for(const QString& file, const QString& id) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    friend struct testing_support::ExamImportDialogParts;  // window tests look at the widgets

    // what the buttons and keys call
    void fetch();
    void copy_selected();
    void copy_all();
    void clear_right();
    void import_selection();
    void set_target_new(bool is_new);
    void update_count();

    void build();
    // the three columns, each with its action buttons on a strip at its foot
    QWidget* build_menu_column(QWidget* body);
    QWidget* build_listing_column(QWidget* body);
    QWidget* build_chosen_column(QWidget* body);
    void connect_controls();
    void fill_years();
    void fill_months();
    void on_grade_changed();
    void on_year_changed();
    void on_month_changed();
    void set_busy(bool on);
    void show_preview(QTreeWidget* list, const QPoint& viewport_pos, const QPoint& global_pos);
    QString preview_key(const QString& file, const QString& id) const;
    bool box(const QString& kind, const QString& title, const QString& text);
    void update_current_file_line();
    // The import's steps after the downloads.
    void finish_import(const std::vector<ImportRow>& chosen, const std::map<QString, std::string>& files,
                       const QStringList& failed, bool to_new, const QString& path);
    bool prepare_no_workbook();

    template <class Work, class Done>
    void run_off_ui(Work work, Done done);

    // widgets
    QComboBox* grade_menu = nullptr;
    QComboBox* year_menu = nullptr;
    QComboBox* month_menu = nullptr;
    QPushButton* fetch_button = nullptr;
    QTreeWidget* left_list = nullptr;
    MultiDragDropTreeview* right_list = nullptr;
    QCheckBox* preview_check = nullptr;
    QPushButton* copy_selected_button = nullptr;
    QPushButton* copy_all_button = nullptr;
    QPushButton* clear_button = nullptr;
    QLabel* count_label = nullptr;
    QRadioButton* new_radio = nullptr;
    QRadioButton* existing_radio = nullptr;
    QLineEdit* current_file_line = nullptr;
    QPushButton* action_button = nullptr;
    std::unique_ptr<ToolTip> preview_tip;

    QPointer<FrameHost> frame_;
    ImportKind kind_;
    QString workbook_path_;
    QString base_url_;
    QString font_;
    std::vector<LibraryEntry> entries_;
    QHash<QString, QString> previews_;
    QString last_fetched_;
    bool target_new_ = false;
    bool filling_ = false;
    int busy_ = 0;
    std::shared_ptr<bool> alive_;
    // the gate's answer of an import into a new set while its downloads run: its drop is
    // carried out once the set is made, given up where the import stops (or the dialog goes)
    OpenWorkbook::Settlement settled_;
    OwnedThreads workers_;  // the downloads off the UI thread; joined first as the dialog goes
};

// The road of an import into "the open workbook" when none is open: the "Info" box with
// `info_text`, a save dialog, a new workbook holding 대기열 with the main table's rows, opened
// in the main window. The chosen path in NFC, or empty when cancelled or failed (the
// teacher has been told).
QString save_new_workbook_first(QWidget* parent, FrameHost& frame, const QString& info_text);

// The variant-set import is the same frame with its own texts and defaults.
class LoadQuestionsPopup : public ExamImportDialog {
public:
    LoadQuestionsPopup(FrameHost& frame, QString workbook_path, QString base_url);
};
class LoadQuestions_변형문제 : public ExamImportDialog {
public:
    LoadQuestions_변형문제(FrameHost& frame, QString workbook_path, QString base_url);
};

}  // namespace library
