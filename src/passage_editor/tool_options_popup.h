// The option popups of the tab "고급 편집기": a light panel with a bold heading and the
// controls, and a dark bar with "확인". "확인" and modifier+Return confirm, Escape closes.
// Each builder returns the popup ready for exec(); confirming or closing updates the
// settings as the tool asks.
#pragma once

#include <QDialog>
#include <functional>
#include <utility>

#include "passage_editor/advanced_tools.h"

namespace testing_support {
struct ToolOptionsPopupParts;
}

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace passage_editor {

class ToolOptionsPopup : public QDialog {
public:
    ToolOptionsPopup(QWidget* owner, const QString& title, int w, int h, const QString& heading,
                     const QString& family, bool height_resizable = false);
    QVBoxLayout* body() const { return body_; }  // the controls under the heading
    QHBoxLayout* bar() const { return bar_; }    // the dark bar's buttons, "확인" last
    void set_on_confirm(std::function<void()> fn) { on_confirm_ = std::move(fn); }  // before the popup closes
    void set_on_escape(std::function<void()> fn) { on_escape_ = std::move(fn); }
    void confirm();
    void reject() override;

protected:
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    friend struct testing_support::ToolOptionsPopupParts;  // window tests press "확인"

    QVBoxLayout* body_ = nullptr;
    QHBoxLayout* bar_ = nullptr;
    QPushButton* ok_button = nullptr;
    std::function<void()> on_confirm_;
    std::function<void()> on_escape_;
    bool confirmed_ = false;
};

ToolOptionsPopup* create_options_popup_한글삭제(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family);
ToolOptionsPopup* create_options_popup_영어삭제(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family);
ToolOptionsPopup* create_options_popup_숫자(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family);
ToolOptionsPopup* create_options_popup_특정문자열(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family);
ToolOptionsPopup* create_options_popup_단어이상이하(QWidget* owner, ToolPopupSettings& s, const QString& family);
ToolOptionsPopup* create_options_popup_발문(QWidget* owner, ToolPopupSettings& s, QCheckBox* tick, const QString& family);
// "문장 합치기" and "정답 채우기": the title strings; `choose` picks the operation on "확인".
ToolOptionsPopup* create_options_popup_문장합치기(QWidget* owner, ToolPopupSettings& s, std::function<void()> choose,
                                            const QString& family);
ToolOptionsPopup* create_options_popup_정답채우기(QWidget* owner, ToolPopupSettings& s, std::function<void()> choose,
                                            const QString& family);

}  // namespace passage_editor
