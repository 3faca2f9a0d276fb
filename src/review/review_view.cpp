/*
 * Copies text between a view's boxes and a table row: rows fill and read the first kRowBoxCount
 * boxes by column, while box_texts reads all six.
 */
#include "review/review_view.h"

namespace review {

void show_row(ReviewView& view, const TableRow& row) {
    for (int c = 0; c < kRowBoxCount; ++c) view.set_text(Box(c), row[size_t(c)]);
}

TableRow row_texts(const ReviewView& view) { return row_texts(box_texts(view)); }

TableRow row_texts(const QStringList& six) {
    TableRow row;
    for (int c = 0; c < kRowBoxCount; ++c) row[size_t(c)] = six.value(c);
    return row;
}

QStringList box_texts(const ReviewView& view) {
    QStringList six;
    for (int i = 0; i < kBoxCount; ++i) six << view.text(Box(i));
    return six;
}

}  // namespace review
