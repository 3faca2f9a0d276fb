/*
 * Turns a type name into its opener name, chooses which passage ids an option dialog receives, and
 * opens dialogs through dialog_factories, logging and returning null when a type has no usable
 * factory.
 */
#include "make_questions/option_openers.h"

#include "make_questions/make_questions_selection.h"
#include "core/app_state.h"
#include "core/type_tables.h"

namespace make_questions {

QString opener_name_for_type(const QString& type) {
    QString name = type;
    name.remove(u'(').remove(u')');
    return name + QStringLiteral("_option");
}

QString passage_ids_for_opener(const QString& type, const OpenerArgs& args, const MakeQuestionsSelection& sel) {
    // Heap-allocated and never freed, so the lists stay valid regardless of static destruction
    // order.
    static const auto& mock_replaces = *new QStringList{"어휘3단계", "함축의미", "빈칸추론"};
    static const auto& question_list_only = *new QStringList{"순서", "삽입", "요약", "영작1", "영작2", "주제영작"};
    const bool marking = mock_replaces.contains(type) || question_list_only.contains(type);
    if (!marking) return {};
    // Any value of 실모flag, true or false, hands over 수동출제할지문번호; only its absence reads the
    // window's lists.
    if (args.실모flag.has_value()) return args.수동출제할지문번호;
    const PassageListModel* list = sel.지문번호입력창in문제제작.get();
    if (args.자동실모flag && mock_replaces.contains(type)) list = sel.지문번호입력창.get();
    return list ? list->get() : QString();
}

QObject* OptionOpeners::open(const QString& type, const OpenerArgs& args) {
    // A factory found but empty falls through to the log, as if the type had none.
    const auto f = dialog_factories.find(type);
    if (f != dialog_factories.end() && f->second) return f->second(args);
    state::app_logger().info(
        QStringLiteral("'%1' 옵션 창은 아직 사용할 수 없습니다. (%2)").arg(type, opener_name_for_type(type)));
    return nullptr;
}

QObject* OptionOpeners::open_for_review(const QString& base) {
    if (!tables::문제rows_with_options_in_검토창.contains(base) && !tables::교재rows_with_options_in_검토창.contains(base))
        return nullptr;
    return open(base, {});
}

}  // namespace make_questions
