// The export window's per-user files: the bundle export_questions_last_checkbox_state.json
// (ticks, row order, passage memory; read-modify-write keeping keys it does not know),
// rows_order.json, the two preset files, applyoption_state.json and text_input_data.txt, with
// the older files read as fallbacks. JSON is written compact with non-ASCII as is.
//
// Readers never fail (a missing or broken file reads as empty). Writers throw StoreError,
// which tells a refused permission from other failures, so the export window can name it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "export_window/export_selection.h"
#include "platform/json_store.h"

namespace export_window {

class StoreError : public std::runtime_error {
public:
    enum class Kind { Permission, Encoding, Other };
    StoreError(Kind kind, const QString& text) : std::runtime_error(text.toStdString()), kind(kind) {}
    Kind kind;
    QString text() const { return QString::fromStdString(what()); }
};

class ExportSelectionStore {
public:
    // `data_dir` empty: the per-user folder.
    explicit ExportSelectionStore(QString data_dir = QString());

    QString data_dir() const { return dir_; }
    QString file(const QString& name) const;
    // Makes the folder when missing (throws StoreError when it cannot).
    void ensure_data_dir() const;

    // ---- the bundle --------------------------------------------------------------------
    ojson _load_export_checkbox_bundle() const;
    ExportCheckboxState EXPORT_QUESTIONS_load_last_state() const;
    void EXPORT_QUESTIONS_save_last_checkbox_state(const ExportCheckboxState& state,
                                                   const std::optional<QStringList>& rows_order = std::nullopt) const;
    void save_last_rows_order(const QStringList& rows) const;  // rows_order.json, then the bundle
    QStringList load_last_rows_order() const;
    void save_passage_order(const QStringList& ids) const;
    QStringList load_passage_order() const;
    void save_checked_passages(const QStringList& ids) const;
    void save_checked_passages(const QString& text) const;  // split at line feeds
    QStringList load_checked_passages() const;
    void save_remember_passage_selection(bool flag) const;
    bool load_remember_passage_selection() const;

    // ---- presets ----------------------------------------------------------------------
    ojson EXPORT_QUESTIONS_load_presets_from_file() const;
    void EXPORT_QUESTIONS_save_presets_to_file(const ojson& presets) const;
    ojson load_row_order_presets_from_file() const;
    void save_row_order_presets_to_file(const ojson& presets) const;

    // ---- "옵션 적용" and the export's passage text -----------------------------------------
    void save_applyoption_state(const QString& value) const;  // "1" or "0", as text
    QString load_applyoption_state() const;                    // "0" when missing or unreadable
    void write_text_input_data(const QString& text) const;    // text_input_data.txt

    // Tests: called before every write with the file's path; an error it returns is thrown
    // instead of writing (a refused permission cannot be staged as root).
    using WriteGate = std::function<std::optional<StoreError>(const QString& path)>;
    static void set_write_gate_for_tests(WriteGate gate);

private:
    void write_json(const QString& path, const ojson& value) const;
    void write_bundle(const std::function<void(ojson&)>& change) const;
    QString dir_;
};

}  // namespace export_window
