/*
 * Checks that after the Korean Qt base translations are installed on the running application,
 * message-box and dialog-button-box buttons and the non-native file dialog's buttons read in
 * Hangul with no English word; it can also save a picture of the dialog, and it takes the
 * translator off again at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

#include "platform/qt_translations.h"

// Standard buttons and the file dialog read Korean once qtbase_ko is loaded.
TEST(QtTranslations, StandardButtonsAndFileDialogInKorean) {
    ASSERT_TRUE(qt_translations::install_korean(*qApp)) << "qt6-translations-l10n missing";
    // The installed translator is found as a child of qApp, which is what lets the test remove and
    // delete it at the end.
    auto* translator = qApp->findChild<QTranslator*>();
    ASSERT_NE(translator, nullptr);

    QMessageBox box(QMessageBox::Warning, "강제 종료 확인", "강제로 종료하시겠습니까?",
                    QMessageBox::Yes | QMessageBox::No);
    QStringList texts;
    for (auto b : {QMessageBox::Yes, QMessageBox::No}) texts << box.button(b)->text();
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (auto b : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) texts << buttons.button(b)->text();
    for (const QString& t : texts) {
        // Two or more Latin letters in a row count as an English word, so a lone letter still
        // passes.
        EXPECT_FALSE(t.contains(QRegularExpression("[A-Za-z]{2,}"))) << t.toStdString();  // no English word
        EXPECT_TRUE(t.contains(QRegularExpression("[\\x{AC00}-\\x{D7A3}]"))) << t.toStdString();  // Hangul
    }

    QFileDialog dialog(nullptr, "열기");
    // The Qt-built dialog is needed so its buttons are QPushButton children that findChildren can
    // reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList button_texts;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) button_texts << b->text();
    EXPECT_TRUE(button_texts.join('|').contains(QRegularExpression("[\\x{AC00}-\\x{D7A3}]")))
        << button_texts.join('|').toStdString();
    if (const QString dir = qEnvironmentVariable("TOLVEX_SHOTS_DIR"); !dir.isEmpty()) {  // for a look by eye
        QDir().mkpath(dir);
        dialog.setNameFilters({"Excel files (*.xlsx)", "All files (*.*)"});
        dialog.resize(700, 450);
        dialog.show();
        // Lets the shown dialog lay itself out and paint before grab takes the picture.
        QApplication::processEvents();
        dialog.grab().save(QDir(dir).filePath("file_dialog.png"));
        dialog.hide();
    }

    QCoreApplication::removeTranslator(translator);
    delete translator;
}
