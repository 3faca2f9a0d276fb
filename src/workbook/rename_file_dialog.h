// "파일명 변경": asks for the open workbook's new file name (without ".xlsx").
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

class RenameFileDialog : public QDialog {
    Q_OBJECT
public:
    // `try_name` gets the entered text on confirm; an empty result closes the dialog, any
    // other keeps it open (the caller has shown why).
    RenameFileDialog(QWidget* parent, const QString& current_stem, std::function<QString(const QString&)> try_name);

    QLineEdit* entry() const { return entry_; }
    void confirm();

    // Asks until a name is taken or the teacher cancels: the dialog, modal, a dialog of
    // `parent` (the main window) placed in the middle of the screen,
    // or the test answerer's texts (prompt "파일명 변경", kind text, the stem as its value).
    static void ask(QWidget* parent, const QString& current_stem, const std::function<QString(const QString&)>& try_name);

private:
    QLineEdit* entry_;
    std::function<QString(const QString&)> try_name_;
};
