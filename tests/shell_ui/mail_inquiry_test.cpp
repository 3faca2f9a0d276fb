#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <tuple>

#include "support_ui/login_fixture_helpers.h"
#include "shell/email_inquiry_dialog.h"
#include "account/support_mail.h"
#include "widgets/window_placement_widget.h"

// The dialog's checks and its failure road (a mailer that cannot reach its server).
TEST(MailInquiry, RequiresAllFieldsAndKeepsInputOnFailure) {
    std::vector<Box> boxes;
    prompts::TestAnswerer answers;
    answers.on_asked = [&](const prompts::Prompt& p) { boxes.push_back({p.kind, p.title, p.text}); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xlsx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // port 1 on the local host refuses at once
    auto mailer = std::make_shared<BackupMailer>(QStringLiteral("127.0.0.1"), 1, QStringLiteral("u"), QStringLiteral("p"),
                                                 QStringLiteral("u@x"), QStringList{QStringLiteral("r@x")},
                                                 QStringLiteral("kim"), QString(), QStringLiteral("v3.1.1"));
    mailer->set_plain_for_tests(true);
    EmailInquiryDialog d(nullptr, QStringLiteral("kim"), path, mailer);
    EXPECT_EQ(d.inquiry_box()->toPlainText(), QStringLiteral("문의사항 혹은 오류 내용을 적어주세요"));

    // the placeholder counts as empty; blanks alone too
    d.email_entry()->setText(QStringLiteral("t@example.invalid"));
    d.phone_entry()->setText(QStringLiteral("010-1234-5678"));
    d.send_button()->click();
    d.inquiry_box()->setPlainText(QStringLiteral("표가 깨집니다"));
    d.email_entry()->setText(QStringLiteral("   "));
    d.send_button()->click();
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& b : boxes) {
        EXPECT_EQ(b.title, QStringLiteral("입력 필요"));
        EXPECT_EQ(b.text, QStringLiteral("문의 내용, 이메일 주소, 휴대폰 번호를 모두 입력해주세요."));
    }

    boxes.clear();
    d.email_entry()->setText(QStringLiteral("t@example.invalid"));
    d.send_button()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("전송 실패"));
    // a Korean sentence, then the transport's own text
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("메일 전송 중 오류가 발생했습니다:\n메일 서버에 연결할 수 없습니다. (")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(u')'));
    EXPECT_FALSE(d.email_sent());
    EXPECT_FALSE(d.sending_in_progress());
    EXPECT_EQ(mailer->excel_file(), path);
    EXPECT_EQ(d.inquiry_box()->toPlainText(), QStringLiteral("표가 깨집니다"));

    // no mailer (edit mode): the same failure box
    boxes.clear();
    EmailInquiryDialog d2(nullptr, QString(), path, nullptr);
    d2.inquiry_box()->setPlainText(QStringLiteral("q"));
    d2.email_entry()->setText(QStringLiteral("e"));
    d2.phone_entry()->setText(QStringLiteral("p"));
    d2.send_button()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("전송 실패"));

    // the menu entry without a workbook
    boxes.clear();
    testing_support::TempHome home;
    on_send_excelfile_email(nullptr, QString(), QStringLiteral("kim"), mailer, QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("파일 없음"));
}

// Opening shows the placeholder (the box does not take the first focus), and Return in a
// field presses no button: nothing typed is thrown away, nothing is sent.
TEST(MailInquiry, OpeningKeepsPlaceholderAndReturnPressesNoButton) {
    std::vector<Box> boxes;
    prompts::TestAnswerer answers;
    answers.on_asked = [&](const prompts::Prompt& p) { boxes.push_back({p.kind, p.title, p.text}); };
    EmailInquiryDialog d(nullptr, QStringLiteral("kim"), QStringLiteral("/tmp/w.xlsx"), nullptr);
    d.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d.inquiry_box()->toPlainText(), d.placeholder_text());

    d.inquiry_box()->setPlainText(QStringLiteral("표가 깨집니다"));
    d.email_entry()->setText(QStringLiteral("t@example.invalid"));
    d.phone_entry()->setText(QStringLiteral("010"));
    for (QWidget* field : {static_cast<QWidget*>(d.email_entry()), static_cast<QWidget*>(d.phone_entry())}) {
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &ret);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(d.phone_entry()->text(), QStringLiteral("010"));
}

// A screen shorter than the window's 650 points (1366x768 at 125 % leaves 1093x614): the
// window fits the free area and its fields and buttons stay inside it.
TEST(MailInquiry, StaysWholeOnAShortScreen) {
    window_placement::set_free_area_for_tests(QRect(0, 0, 1093, 614));
    EmailInquiryDialog d(nullptr, QStringLiteral("kim"), QStringLiteral("/tmp/w.xlsx"), nullptr);
    window_placement::set_free_area_for_tests(QRect());
    d.show();
    QCoreApplication::processEvents();
    EXPECT_LE(d.height(), 614 - 48);
    for (QWidget* w : {static_cast<QWidget*>(d.send_button()), static_cast<QWidget*>(d.phone_entry())}) {
        const QRect in_dialog(w->mapTo(&d, QPoint(0, 0)), w->size());
        EXPECT_TRUE(d.rect().contains(in_dialog)) << w->metaObject()->className();
    }
    EXPECT_GE(d.inquiry_box()->height(), 60);
}

// The inquiry box shows its border on all four sides, as the fields under it do, with the
// grey placeholder and with black text. Run at 125 % too (tests.cmake): the box's right edge
// vanished under its white text area there.
TEST(MailInquiry, InquiryBoxShowsItsBorderAllRound) {
    EmailInquiryDialog d(nullptr, QStringLiteral("kim"), QStringLiteral("/tmp/w.xlsx"), nullptr);
    d.show();
    QCoreApplication::processEvents();
    QPlainTextEdit* box = d.inquiry_box();
    for (const QString& text : {QString(), QStringLiteral("표가 깨집니다")}) {
        if (!text.isEmpty()) {
            box->setFocus();
            QCoreApplication::processEvents();
            box->setPlainText(text);
        }
        // the box as the window shows it, in the window's device pixels (its edges fall between
        // pixels at 125 %: the outermost two of each side are looked at)
        const QImage img = d.grab().toImage();
        const qreal dpr = img.devicePixelRatio();
        const QRectF logical(box->mapTo(&d, QPoint(0, 0)), box->size());
        const QRect r(QPoint(qRound(logical.left() * dpr), qRound(logical.top() * dpr)),
                      QPoint(qRound(logical.right() * dpr) - 1, qRound(logical.bottom() * dpr) - 1));
        const QPoint m = r.center();
        const std::tuple<const char*, QPoint, QPoint> edges[] = {
            {"left", {r.left(), m.y()}, {1, 0}}, {"right", {r.right(), m.y()}, {-1, 0}},
            {"top", {m.x(), r.top()}, {0, 1}}, {"bottom", {m.x(), r.bottom()}, {0, -1}}};
        for (const auto& [side, p, inward] : edges) {
            const int lightness = std::min(img.pixelColor(p).lightness(), img.pixelColor(p + inward).lightness());
            EXPECT_LT(lightness, 200) << side << " edge, text '" << text.toStdString() << "' at " << dpr;
        }
    }
}
