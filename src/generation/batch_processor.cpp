/*
 * Collects batch-mode jobs, turns them into one request body and reads the server's results back
 * into records. A BatchProcessor appends PassageData items until add_passage reports the batch
 * full. create_batch_request then wraps every held item with the user fields, and
 * parse_batch_response turns the reply's "results" into BatchResult records. Each result is
 * matched by its position to the held item, which gives it a row number. The batch must therefore
 * still hold the sent items, in the sent order, when the reply is parsed.
 */
#include "generation/batch_processor.h"

#include <algorithm>

#include "platform/json_bounds.h"
#include "platform/numbers.h"

namespace {
// A string is taken as is and null becomes an empty text; any other value becomes its bounded JSON
// excerpt.
QString text_of(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QString();
    return QString::fromStdString(json_bounds::excerpt(v));
}
// A loose truth test: false, 0, an empty string, null and an empty array or object all count as
// false.
bool truthy(const ojson& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return !v.is_null() && !v.empty();
}
}  // namespace

ojson PassageData::to_dict() const {
    ojson item = ojson::object();
    item["title"] = title.toStdString();
    item["passage"] = passage.toStdString();
    item["유형"] = 유형.toStdString();
    item["난이도"] = 난이도.toStdString();
    // A missing or null option is sent as an empty object, so the server never gets null here;
    // transformation is handled the same way.
    item["option"] = option && !option->is_null() ? *option : ojson::object();
    item["transformation"] = transformation_data && !transformation_data->is_null() ? *transformation_data : ojson::object();
    return item;
}

PassageData create_passage_data_from_excel(std::optional<int> row_num, const QString& title, const QString& passage,
                                           const QString& 유형, const QString& 난이도, std::optional<ojson> option,
                                           std::optional<ojson> transformation_data) {
    PassageData d;
    d.row_num = row_num;
    d.title = title;
    d.passage = passage;
    d.유형 = 유형;
    d.난이도 = 난이도;
    d.option = std::move(option);
    d.transformation_data = std::move(transformation_data);
    return d;
}

// The size goes through set_batch_size, so the constructor's argument is clamped like any later
// one.
BatchProcessor::BatchProcessor(int batch_size) { set_batch_size(batch_size); }

bool BatchProcessor::add_passage(PassageData item) {
    batch_.push_back(std::move(item));
    // This uses >= rather than ==, so it keeps reporting full for every item added past the size
    // until clear_batch. With size 5, the fifth and the sixth item both return true.
    return static_cast<int>(batch_.size()) >= batch_size_;
}

void BatchProcessor::clear_batch() { batch_.clear(); }

ojson BatchProcessor::create_batch_request(const QString& username, const QStringList& user_role,
                                           const QString& os_name, const QString& app_version) const {
    ojson body = ojson::object();
    ojson passages = ojson::array();
    for (const PassageData& d : batch_) passages.push_back(d.to_dict());
    body["passages"] = std::move(passages);
    body["username"] = username.toStdString();
    ojson roles = ojson::array();
    for (const QString& r : user_role) roles.push_back(r.toStdString());
    body["user_role"] = std::move(roles);
    body["os"] = os_name.toStdString();
    body["app_version"] = app_version.toStdString();
    return body;
}

std::vector<BatchResult> BatchProcessor::parse_batch_response(const ojson& reply) const {
    std::vector<BatchResult> out;
    // A reply that is not an object, or has no "results" array, gives no records at all rather
    // than error records.
    if (!reply.is_object() || !reply.contains("results") || !reply["results"].is_array()) return out;
    int pos = 0;
    for (const ojson& item : reply["results"]) {
        BatchResult r;
        // The default title is 1-based by position: the third result is "passage_3" unless the
        // item brings its own title.
        r.title = QStringLiteral("passage_%1").arg(pos + 1);
        // Results past the end of the batch get no row number.
        if (pos < static_cast<int>(batch_.size())) r.row_num = batch_[static_cast<size_t>(pos)].row_num;
        ++pos;
        // A result that is not an object keeps the defaults (result "Error", status "error",
        // retries 1). Pushing it still keeps later positions aligned with the batch.
        if (!item.is_object()) {
            out.push_back(r);
            continue;
        }
        if (item.contains("title") && !item["title"].is_null()) r.title = text_of(item["title"]);
        if (item.contains("result") && !item["result"].is_null()) r.result = text_of(item["result"]);
        if (item.contains("status") && !item["status"].is_null()) r.status = text_of(item["status"]);
        // This runs after the status line, so a non-text result overrides whatever status the
        // server sent.
        if (item.contains("result") && !item["result"].is_null() && !item["result"].is_string()) {
            // a number or an object is no question: the item failed
            r.status = QStringLiteral("error");
            r.result = QStringLiteral("결과가 글이 아닙니다: ") + QString::fromStdString(json_bounds::excerpt(item["result"], 200));
        }
        // Only integer retries are read; numbers too large for an int are clamped into range.
        if (item.contains("retries") && item["retries"].is_number_integer()) r.retries = numbers::clamped<int>(item["retries"].get<long long>());
        if (item.contains("premadedata_flag")) r.premadedata_flag = truthy(item["premadedata_flag"]);
        if (item.contains("paraphrased_flag")) r.paraphrased_flag = truthy(item["paraphrased_flag"]);
        // a paraphrase is a text: a number or an object would become the row's passage
        auto paraphrase = [&item](const char* key) {
            return item.contains(key) && item[key].is_string() && truthy(item[key]);
        };
        // paraphrased_passage wins over passage. An empty string fails truthy and so falls through
        // to the next key.
        if (paraphrase("paraphrased_passage"))
            r.paraphrased_passage = text_of(item["paraphrased_passage"]);
        else if (paraphrase("passage"))
            r.paraphrased_passage = text_of(item["passage"]);
        out.push_back(std::move(r));
    }
    return out;
}

// For example, ("P1", "빈칸추론_Hard") gives "P1|빈칸추론_Hard".
QString batch_title(const QString& passage_id, const QString& sheet_type) { return passage_id + u'|' + sheet_type; }

// The split is at the first underscore only: "A_B_C" gives ("A", "B_C").
std::pair<QString, QString> split_type_level(const QString& sheet_type) {
    const qsizetype i = sheet_type.indexOf(u'_');
    if (i < 0) return {sheet_type, QStringLiteral("Normal")};
    return {sheet_type.left(i), sheet_type.mid(i + 1)};
}
