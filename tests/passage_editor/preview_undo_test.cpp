// The preview table's hand edits and its own undo history (logic only).
#include <gtest/gtest.h>

#include "editor_fakes.h"
#include "passage_editor/preview_table.h"

using namespace passage_editor;
using editor_test::words;

namespace {

// Pairs a table with its undo manager, whose callback re-runs the table's validation after each
// undo or redo. The n rows get ids P1, P2 and so on, each with a 60-word text that carries no
// error mark.
struct Preview {
    PreviewTable table;
    // The lambda captures this, so a copied or moved Preview would still call back into the
    // original table; every test here builds it in place.
    UndoManager1 undo{[this] { table.validate_and_highlight_errors(); }};
    explicit Preview(int n) {
        std::vector<PreviewRow> rows;
        for (int i = 1; i <= n; ++i) rows.push_back({QStringLiteral("P%1").arg(i), words(60)});
        table.fill(rows);
    }
    QStringList ids() const {
        QStringList out;
        for (const PreviewItem& it : table.items()) out << it.id;
        return out;
    }
};

}  // namespace

// Trace: with selection {3, 1} the blank row goes above row 1, the topmost selected row. Inserting
// below {0} puts it at index 1, and an empty selection appends at the end, leaving rows 6 and 7 of
// 8 blank.
TEST(PreviewTable, InsertAboveAndBelowTheFirstSelectedRow) {
    Preview p(4);
    insert_row_above(p.table, p.undo, {3, 1});
    EXPECT_EQ(p.ids(), (QStringList{"P1", "", "P2", "P3", "P4"}));
    EXPECT_FALSE(p.table.at(1).error);  // neither id nor text: not red
    insert_row_below(p.table, p.undo, {0});
    EXPECT_EQ(p.ids(), (QStringList{"P1", "", "", "P2", "P3", "P4"}));
    insert_row_above(p.table, p.undo, {});
    insert_row_below(p.table, p.undo, {});
    EXPECT_EQ(p.table.row_count(), 8);
    EXPECT_EQ(p.ids().mid(6), (QStringList{"", ""}));
    EXPECT_EQ(PreviewTable::stripe_tag(0), "evenrow");
    EXPECT_EQ(PreviewTable::stripe_tag(7), "oddrow");
}

// Identities are compared after the undo, so the snapshot brings back the original items, not new
// rows that only share their text.
TEST(PreviewTable, DeletingEveryRowLeavesOneBlankAndOneUndoRestoresAll) {
    Preview p(3);
    std::vector<std::uint64_t> identities;
    for (const PreviewItem& it : p.table.items()) identities.push_back(it.identity);
    delete_rows(p.table, p.undo, {0, 1, 2});
    ASSERT_EQ(p.table.row_count(), 1);
    EXPECT_EQ(p.table.at(0).id, QString());
    EXPECT_EQ(p.table.at(0).text, QString());
    p.undo.undo(p.table);
    EXPECT_EQ(p.ids(), (QStringList{"P1", "P2", "P3"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.table.at(i).identity, identities[static_cast<size_t>(i)]);
    EXPECT_EQ(p.table.at(2).text, words(60));
}

TEST(PreviewTable, DeletingSomeRowsAndNothing) {
    Preview p(4);
    delete_rows(p.table, p.undo, {1, 3});
    EXPECT_EQ(p.ids(), (QStringList{"P1", "P3"}));
    delete_rows(p.table, p.undo, {});  // nothing deleted, a snapshot taken all the same
    // Each call takes one snapshot, so this undo reverts only the empty delete and P1, P3 remain.
    EXPECT_EQ(p.undo.undo_depth(), 2u);
    p.undo.undo(p.table);
    EXPECT_EQ(p.ids(), (QStringList{"P1", "P3"}));
    // the last rows deleted one by one: a blank row remains
    Preview q(1);
    delete_rows(q.table, q.undo, {0});
    EXPECT_EQ(q.table.row_count(), 1);
}

TEST(PreviewTable, UndoRedoAcrossHandEditsAndANewEditClearsRedo) {
    Preview p(2);
    ASSERT_TRUE(apply_cell_edit(p.table, p.undo, 0, 0, QStringLiteral("first\n")));  // final line break dropped
    ASSERT_TRUE(apply_cell_edit(p.table, p.undo, 1, 0, QStringLiteral("second")));
    p.undo.undo(p.table);
    EXPECT_EQ(p.ids(), (QStringList{"first", "P2"}));
    p.undo.redo(p.table);
    EXPECT_EQ(p.ids(), (QStringList{"first", "second"}));
    p.undo.undo(p.table);
    // After the undo back to first, P2, this new edit clears the redo stack. The three undos below
    // then meet a two-entry stack, and the third does nothing.
    ASSERT_TRUE(apply_cell_edit(p.table, p.undo, 1, 0, QStringLiteral("third")));
    EXPECT_FALSE(p.undo.can_redo());
    p.undo.redo(p.table);  // nothing to redo: nothing happens
    EXPECT_EQ(p.ids(), (QStringList{"first", "third"}));
    p.undo.undo(p.table);
    p.undo.undo(p.table);
    p.undo.undo(p.table);  // empty stack: nothing happens
    EXPECT_EQ(p.ids(), (QStringList{"P1", "P2"}));
}

TEST(PreviewTable, UnchangedEditTakesNoSnapshot) {
    Preview p(2);
    ASSERT_TRUE(apply_cell_edit(p.table, p.undo, 0, 0, QStringLiteral("X")));
    // Adding only a trailing line break to unchanged text counts as no change, so false is
    // returned and no snapshot is taken.
    EXPECT_FALSE(apply_cell_edit(p.table, p.undo, 1, 1, p.table.at(1).text + u'\n'));
    EXPECT_EQ(p.undo.undo_depth(), 1u);
    p.undo.undo(p.table);
    EXPECT_EQ(p.ids(), (QStringList{"P1", "P2"}));
}

TEST(PreviewTable, MarksFollowEditsAndComeBackAfterUndo) {
    Preview p(2);
    EXPECT_FALSE(p.table.at(0).error);
    // 30 words is marked and 80 words is not; the later undo re-marks the row through the
    // manager's callback.
    apply_cell_edit(p.table, p.undo, 0, 1, words(30));
    EXPECT_TRUE(p.table.at(0).error);  // red at once
    apply_cell_edit(p.table, p.undo, 0, 1, words(80));
    EXPECT_FALSE(p.table.at(0).error);
    p.undo.undo(p.table);  // back to 30 words: the check runs after undo
    EXPECT_TRUE(p.table.at(0).error);
}

TEST(PreviewTable, ClassificationFillTakesNoSnapshot) {
    Preview p(2);
    apply_cell_edit(p.table, p.undo, 0, 0, QStringLiteral("edited"));
    // fill takes no snapshot and marks its 10-word row at once, so the undo returns to the
    // snapshot taken by the hand edit.
    p.table.fill({{"N1", words(10)}});
    EXPECT_TRUE(p.table.at(0).error);
    p.undo.undo(p.table);  // the rows as they stood before the last hand edit
    EXPECT_EQ(p.ids(), (QStringList{"P1", "P2"}));
}

TEST(PreviewTable, DoubleClickGuard) {
    DoubleClickGuard g;
    EXPECT_TRUE(g.accept(100.0));
    EXPECT_FALSE(g.accept(100.1));
    EXPECT_FALSE(g.accept(100.29));  // measured from the last accepted one
    EXPECT_TRUE(g.accept(100.31));
}
