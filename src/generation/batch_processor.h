// Records and request building of batch mode: many (passage, type) jobs in one POST to
// /process_batch, matched back by title ("<passage id>|<sheet_type>").
#pragma once

#include "core/batch_size.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

#include "platform/json_store.h"

struct PassageData {
    QString title;
    QString passage;
    QString 유형;
    QString 난이도 = QStringLiteral("Normal");
    std::optional<ojson> option;
    std::optional<ojson> transformation_data;
    std::optional<int> row_num;

    // One item of a BatchRequest.
    ojson to_dict() const;
};

struct BatchResult {
    QString title;
    QString result = QStringLiteral("Error");
    int retries = 1;
    QString status = QStringLiteral("error");
    std::optional<int> row_num;
    bool premadedata_flag = false;
    bool paraphrased_flag = false;
    QString paraphrased_passage;
};

PassageData create_passage_data_from_excel(std::optional<int> row_num, const QString& title, const QString& passage,
                                           const QString& 유형, const QString& 난이도 = QStringLiteral("Normal"),
                                           std::optional<ojson> option = std::nullopt,
                                           std::optional<ojson> transformation_data = std::nullopt);

class BatchProcessor {
public:
    explicit BatchProcessor(int batch_size = 5);

    int batch_size() const { return batch_size_; }
    void set_batch_size(int size) { batch_size_ = clamp_batch_size(size); }
    const std::vector<PassageData>& current_batch() const { return batch_; }

    // Appends; true when the batch then holds batch_size items or more.
    bool add_passage(PassageData item);
    void clear_batch();
    ojson create_batch_request(const QString& username, const QStringList& user_role, const QString& os_name,
                               const QString& app_version) const;
    // The reply's "results" in reply order; none when the reply has no results.
    std::vector<BatchResult> parse_batch_response(const ojson& reply) const;

private:
    std::atomic<int> batch_size_;
    std::vector<PassageData> batch_;
};

// The batch title of one queued job.
QString batch_title(const QString& passage_id, const QString& sheet_type);
// 빈칸추론_Hard -> (빈칸추론, Hard); 한글해석 -> (한글해석, Normal).
std::pair<QString, QString> split_type_level(const QString& sheet_type);
