// "지문/문제 불러오기": the chooser behind the main window's "Load from" button. Three large
// buttons open the exam library's imports; the chooser then hides, and closes for good (the
// main window's left-panel tooltips bound again) when the dialog it opened closes.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace testing_support {
struct LoadTextOrQuestionPopupParts;
}

class FrameHost;
class QToolButton;
class ToolTip유형설명;

namespace library {

class LoadTextOrQuestionPopup : public QWidget {
    Q_OBJECT

public:
    explicit LoadTextOrQuestionPopup(FrameHost& frame);
    ~LoadTextOrQuestionPopup() override;

    // The dialog opened from here (null before and after).
    QWidget* opened_dialog() const { return dialog_.data(); }

    void open_passages();
    void open_past_exam();
    void open_variants();
    // Escape and the close box: the main window's tooltips come back, the chooser goes.
    void on_popup_close();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend struct testing_support::LoadTextOrQuestionPopupParts;  // window tests look at the buttons and tooltips

    // The three buttons, left to right.
    QToolButton* passages_button = nullptr;
    QToolButton* past_exam_button = nullptr;
    QToolButton* variants_button = nullptr;
    std::vector<std::unique_ptr<ToolTip유형설명>> tooltips;

    void hand_over(QWidget* dialog);

    QPointer<FrameHost> frame_;
    QPointer<QWidget> dialog_;
    bool closed_ = false;
};

// Fills FrameOpeners::library_chooser: builds the chooser over the frame, with the input grab.
void install_import_openers(FrameHost& frame);
// Builds and shows a chooser (what "Load from" runs after its own checks).
LoadTextOrQuestionPopup* open_library_chooser(FrameHost& frame);

}  // namespace library
