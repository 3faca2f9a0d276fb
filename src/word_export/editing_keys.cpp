// The editing key of a printed row, built from its sheet (and, on mock-exam and past-exam
// sheets, from column A).
#include <QRegularExpression>

#include "word_export/editing_functions.h"

namespace word_export {
namespace {

const QString k편집 = QStringLiteral("_편집");

QString levels_to_edit(QString key) {
    return key.replace(QStringLiteral("_Normal"), k편집).replace(QStringLiteral("_Hard"), k편집);
}

// The type and level of a MocktestItemKey ("id // type_level").
QString item_type_level(const QString& item_key) {
    const qsizetype at = item_key.indexOf(QStringLiteral(" // "));
    return (at < 0 ? item_key : item_key.mid(at + 4)).trimmed();
}

}  // namespace

QString mocktest_editing_key(const QString& item_key) {
    return levels_to_edit(item_type_level(item_key) + QStringLiteral("_실모"))
        .replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"));
}

QString past_exam_editing_key(const QString& item_key) {
    return levels_to_edit(item_type_level(item_key) + QStringLiteral("_기출"))
        .replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"))
        .replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
}

QString editing_key(const QString& sheet_name, const QString& item_key) {
    static const auto& copy_question = *new QRegularExpression(QStringLiteral("^동형문제( \\d+회)?$"));
    if (sheet_name.startsWith(QStringLiteral("실전모의고사"))) return mocktest_editing_key(item_key);
    if (sheet_name.startsWith(QStringLiteral("기출문제세트"))) return past_exam_editing_key(item_key);
    if (copy_question.match(sheet_name).hasMatch()) return QStringLiteral("동형문제_편집");
    QString key = sheet_name;
    key.replace(QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한"))
        .replace(QStringLiteral("무관한 문장"), QStringLiteral("무관한문장"));
    // A type sheet carries its level; a textbook sub-section is the bare type name.
    if (key.endsWith(QStringLiteral("_Normal")) || key.endsWith(QStringLiteral("_Hard"))) return levels_to_edit(key);
    return key + k편집;
}

}  // namespace word_export
