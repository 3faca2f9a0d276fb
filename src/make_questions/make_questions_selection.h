// What the make-questions window chooses, kept by the make-questions state so that it
// outlives the window: the category flags, the type boxes in the order the run walks them,
// the mock-exam plan, the four passage lists, the remember and sync flags and both preset
// stores. The RunSelection built from it lives in the run's state. Plain data, no widgets.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "make_questions/passage_list_model.h"
#include "platform/json_store.h"

namespace make_questions {

inline const QString kTab문제출제 = QStringLiteral("문제출제");
inline const QString kTab자료제작 = QStringLiteral("자료제작");
inline const QString kTab교재제작 = QStringLiteral("교재제작");
inline const QString kTab실전모의 = QStringLiteral("실전모의");
QStringList tab_names();  // the four, in tab order

// An insertion-ordered map key → boolean (the type boxes, the Hard boxes).
class KeyFlags {
public:
    KeyFlags() = default;
    explicit KeyFlags(const QStringList& keys);
    const QStringList& keys() const { return keys_; }
    bool contains(const QString& key) const { return keys_.contains(key); }
    bool get(const QString& key) const;
    void set(const QString& key, bool value);  // only existing keys
    int count_on() const;
    int size() const { return static_cast<int>(keys_.size()); }
    bool all_on() const { return count_on() == size() && size() > 0; }
    void set_all(bool value);
    // all on → all off, else all on (over the given keys, or all keys)
    void toggle_all();
    void toggle_all(const QStringList& subset);

private:
    QStringList keys_;
    std::vector<bool> values_;
};

// The plan of an automatic mock exam.
struct MocktestPlan {
    std::vector<std::pair<QString, QString>> entry_vars;  // 실모rows → count text
    KeyFlags checkbox_vars;                                // type + "_Hard", 9 keys
    int 총문항수 = 0;

    static MocktestPlan fresh();
    QString count(const QString& type) const;
    void set_count(const QString& type, const QString& text);  // only known types
    // Sum of the counts that read as whole numbers.
    int calculate_total_entries() const;
    void refresh_total_number_of_problems() { 총문항수 = calculate_total_entries(); }
    void random_select_clear();
    // Empties the counts, then adds n single picks spread uniformly over the 20 types.
    void random_spread(int n, std::mt19937& rng);
    // {"checkbox_vars", "entry_vars", "총문항수"}
    ojson to_record() const;
    // Sets each Hard box and count the record names (others kept); recomputes the total.
    void apply_record(const ojson& record);
};

// A count field takes a text only when it is empty or all digits.
bool is_count_text(const QString& text);
// The random spread's number: whole number (blanks around allowed) ≥ 1; else the message.
std::optional<int> parse_spread_number(const QString& text, QString* message);
std::mt19937& shared_rng();

// The type-description texts; "No description available." for the others.
QString tooltip_description(const QString& type);

struct MakeQuestionsSelection {
    MakeQuestionsSelection();

    // Drops the previous opening's objects and makes them anew (flags, maps, plan, lists).
    void reset_for_opening();

    // ---- per opening ----------------------------------------------------------------
    QPointer<QObject> popup;  // the open window, or none
    QString current_tab = kTab문제출제;
    QString _previous_tab = kTab문제출제;
    bool 문제checked_var = true;
    bool 자료checked_var = false;
    bool 교재checked_var = false;
    bool 실모checked_var = false;
    KeyFlags 문제checkbox_vars;  // 43
    KeyFlags 자료checkbox_vars;  // 8
    KeyFlags 교재checkbox_vars;  // 6
    MocktestPlan mocktest;        // 실모entry_vars, 실모checkbox_vars, total_number_entry_var
    std::unique_ptr<PassageListModel> 지문번호입력창in문제제작;
    std::unique_ptr<PassageListModel> 지문번호입력창in자료제작;
    std::unique_ptr<PassageListModel> 지문번호입력창in교재제작;
    std::unique_ptr<PassageListModel> 지문번호입력창;  // 실전모의

    // ---- once per program run ---------------------------------------------------------
    bool 출제창_문제출제지문번호기억_var = false;
    bool 출제창_자료제작지문번호기억_var = false;
    bool 출제창_교재제작지문번호기억_var = false;
    bool 출제창_실모지문번호기억_var = false;
    bool 지문번호동기화_var = false;
    bool _syncing = false;
    ojson MAKE_QUESTIONS_presets = ojson::object();
    ojson 실모presets = ojson::object();

    // ---- per tab helpers ----------------------------------------------------------------
    bool& category_flag(const QString& tab);
    bool& remember_flag(const QString& tab);
    PassageListModel* list_for(const QString& tab);
    KeyFlags* type_boxes(const QString& tab);  // none for 실전모의
    bool three_lists_exist() const;
    // Exactly the tab's category flag on.
    void set_only_category(const QString& tab);
};

}  // namespace make_questions
