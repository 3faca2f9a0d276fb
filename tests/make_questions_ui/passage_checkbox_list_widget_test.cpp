#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeySequence>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

#include "make_questions/passage_checkbox_list_widget.h"

using namespace make_questions;

namespace {

struct Shown {
    PassageListModel model;
    PassageCheckboxList* list = nullptr;
    QWidget host;
    explicit Shown(bool drag) {
        model.set_passage_list({"A", "B", "C", "D"});
        PassageCheckboxList::Settings s;
        s.enable_drag = drag;
        s.height = 200;
        list = new PassageCheckboxList(model, s, &host);
        list->resize(200, 200);
        host.resize(200, 200);
        host.show();
        QApplication::processEvents();
    }
    // The centre of a row's check box in screen coordinates.
    QPoint at(int row) const {
        QCheckBox* b = list->checkbox_at(row);
        return b->mapToGlobal(b->rect().center());
    }
};

// The colour in the middle of a row's check-box square.
QColor indicator_colour(QCheckBox* box) {
    QStyleOptionButton opt;
    opt.initFrom(box);
    const QRect r = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
    return box->grab().toImage().pixelColor(r.center());
}

}  // namespace

// A press and release on a check box toggles its row as long as the pointer moved less
// than 4 px; from 4 px on, with dragging enabled, the row is dragged and keeps its state.
TEST(PassageCheckboxListWidget, ClickSlopAndDragFromACheckBox) {
    struct Case {
        bool drag;
        int dx;
        bool toggled;
    };
    for (const Case c : {Case{true, 3, true}, Case{true, 4, false}, Case{false, 10, true}}) {
        Shown s(c.drag);
        const QPoint p = s.at(0);
        s.list->press_row(0, p, false);
        s.list->move_pointer(p + QPoint(c.dx, 0));
        s.list->release_pointer(Qt::NoModifier);
        QApplication::processEvents();
        EXPECT_EQ(s.model.is_checked(0), c.toggled) << c.drag << " " << c.dx;
        EXPECT_EQ(s.list->checkbox_at(0)->isChecked(), c.toggled);
        EXPECT_EQ(s.model.passage_ids(), (QStringList{"A", "B", "C", "D"}));
    }
}

// Rows 1-3 checked: dragging row 2 by its box below row 4 moves the run together, shows
// the drop indicator while moving, keeps the states and sets the modified flag.
TEST(PassageCheckboxListWidget, DraggingARowOfACheckedRunBelowTheLast) {
    Shown s(true);
    s.model.set_checked_passages(QStringLiteral("A\nB\nC"));
    s.model.edit_modified(false);
    QApplication::processEvents();
    const QPoint start = s.at(1);
    QCheckBox* last = s.list->checkbox_at(3);
    const QPoint below = last->mapToGlobal(QPoint(5, last->height() - 1)) + QPoint(0, 6);
    s.list->press_row(1, start, false);
    s.list->move_pointer(start + QPoint(0, 5));
    s.list->move_pointer(below);
    EXPECT_TRUE(s.list->drop_indicator_visible());
    s.list->release_pointer(Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_FALSE(s.list->drop_indicator_visible());
    EXPECT_EQ(s.model.passage_ids(), (QStringList{"D", "A", "B", "C"}));
    EXPECT_EQ(s.model.get(), "A\nB\nC");
    EXPECT_TRUE(s.model.edit_modified());
    ASSERT_EQ(s.list->row_count(), 4);
    EXPECT_EQ(s.list->checkbox_at(0)->text(), "D");
    EXPECT_FALSE(s.list->checkbox_at(0)->isChecked());
    EXPECT_TRUE(s.list->checkbox_at(3)->isChecked());
}

// A passage id is shown as it stands: "&" would otherwise mark a shortcut letter and vanish
// from the row ("P<4>&" read "P<4>", "Q&A" read "QA" with Alt+A ticking the box).
TEST(PassageCheckboxListWidget, IdsWithAmpersandsShowAsTheyStand) {
    // what a button shows of its text: "&&" is one "&", a lone "&" is dropped
    auto shown = [](const QString& text) {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) ++i;
            else if (text[i] == u'&') continue;
            out += text[i];
        }
        return out;
    };
    const QStringList ids{"Q&A", "P<4>&", "&&1", "plain"};
    PassageListModel model;
    model.set_passage_list(ids);
    QWidget host;
    auto* list = new PassageCheckboxList(model, PassageCheckboxList::Settings{}, &host);
    ASSERT_EQ(list->row_count(), ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(shown(list->checkbox_at(i)->text()), ids[i]);
        EXPECT_TRUE(QKeySequence::mnemonic(list->checkbox_at(i)->text()).isEmpty()) << ids[i].toStdString();
    }
}

// Every row takes the list's one style: a checked square filled in the accent colour and an
// empty one white, both grey once the list is dimmed; a dragged run highlighted until the
// drop. A list that makes its rows later makes them when shown, with the states the model
// took meanwhile; looking at its rows before that makes none.
TEST(PassageCheckboxListWidget, RowsLookAsTheListSays) {
    PassageListModel model;
    model.set_passage_list({"A", "B", "C", "D"});
    QWidget host;
    PassageCheckboxList::Settings settings;
    settings.rows_later = true;
    auto* list = new PassageCheckboxList(model, settings, &host);
    list->resize(200, 200);
    host.resize(200, 200);
    EXPECT_TRUE(list->rows_waiting());
    EXPECT_EQ(list->row_count(), 0);
    EXPECT_EQ(list->checkbox_at(0), nullptr);
    EXPECT_TRUE(list->rows_waiting());
    model.set_checked_passages(QStringLiteral("A\nB"));
    host.show();
    QApplication::processEvents();
    ASSERT_FALSE(list->rows_waiting());
    EXPECT_EQ(list->row_count(), 4);
    EXPECT_EQ(indicator_colour(list->checkbox_at(0)), QColor("#CA7900"));
    EXPECT_EQ(indicator_colour(list->checkbox_at(2)), QColor("white"));
    list->set_dimmed(true);
    EXPECT_EQ(indicator_colour(list->checkbox_at(1)), QColor("#D1D5DB"));
    EXPECT_EQ(indicator_colour(list->checkbox_at(3)), QColor("white"));
    list->set_dimmed(false);

    // the run A-B dragged by B and let go inside its own span: no move, the highlight goes
    const QPointer<QFrame> row = qobject_cast<QFrame*>(list->checkbox_at(1)->parentWidget());
    ASSERT_NE(row, nullptr);
    auto edge = [&] { return row->grab().toImage().pixelColor(row->width() - 3, row->height() / 2); };
    const QColor resting = edge();
    QCheckBox* b = list->checkbox_at(1);
    const QPoint p = b->mapToGlobal(b->rect().center());
    list->press_row(1, p, false);
    list->move_pointer(p + QPoint(0, 6));
    EXPECT_EQ(edge(), QColor("#DDA15C"));
    list->release_pointer(Qt::NoModifier);
    QApplication::processEvents();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(edge(), resting);
    EXPECT_NE(resting, QColor("#DDA15C"));
}
