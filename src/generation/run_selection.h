// What a run reads: the RunSelection record (the run state's collected_data), the live
// selection of the make-questions window (taken whole when the run starts), and the
// passages marked by hand for a run.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/json_store.h"

// The RunSelection: a JSON object with the fixed keys 지문번호모음_문제출제,
// 지문번호모음_자료제작, 지문번호모음_교재제작, entered_titles, 총문항수, 실모entry_vars,
// 실모checkbox_vars, transformation_settings, and the hand-composed mock exam's keys.
using RunSelection = ojson;

// An ordered map TypeLevelKey -> checked.
using CheckboxStates = std::vector<std::pair<QString, bool>>;

struct LiveSelection {
    bool 문제checked_var = false;
    bool 자료checked_var = false;
    bool 교재checked_var = false;
    bool 실모checked_var = false;
    CheckboxStates 문제checkbox_vars;
    CheckboxStates 자료checkbox_vars;
    CheckboxStates 교재checkbox_vars;
    QString existing_prompt;
    QString selected_ai;
    QString selected_voice;
    QString tts_file_path;
};

// The id list under a RunSelection key: each id trimmed, blanks dropped, order and repeats
// kept.
QStringList get_passage_ids(const RunSelection& selection, const char* key);

// The keys of the tabs that take part, 문제출제 first, then 자료제작, then 교재제작.
CheckboxStates get_combined_state(const LiveSelection& live);

// The selection's transformation_settings, every type's paraphrase settings ({} when absent).
ojson transformation_settings_of(const RunSelection& selection);
// The paraphrase settings of one type from the selection ({} when absent).
ojson transformation_for(const RunSelection& selection, const QString& storage_key);

// The key of a passage marked by hand: passage id + " // " + type for a normal run, and
// with "_" + level ("Normal" or "Hard") appended for a row of the mock-exam composer.
QString manual_text_key(const QString& passage_id, const QString& type, const QString& level = {});

// Passages marked by hand, keyed by manual_text_key; in memory only, shared by the
// windows that mark them and the runs that read them.
class ManualEditedTexts {
public:
    static QString key(const QString& passage_id, const QString& type) { return manual_text_key(passage_id, type); }
    void set(const QString& key, const QString& text);
    // Removes the key; false when it was not there.
    bool remove(const QString& key);
    bool contains(const QString& key) const;
    QString value(const QString& key) const;
    void clear();
    QMap<QString, QString> all() const;

private:
    mutable std::mutex m_;
    QMap<QString, QString> texts_;
};

ManualEditedTexts& manual_edited_texts();
