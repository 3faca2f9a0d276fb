/*
 * Sends one batch request to the generation server and reports this process's resident memory.
 * post_batch_request turns every exception the retrying request can throw into a BatchPostOutcome
 * kind, so the batch road branches on a value instead of catching.
 */
#include "generation/run_services.h"

#include <QFile>

#include "generation/api_utils.h"
#include "core/app_state.h"

namespace {
// A batch request: each attempt may take this long, and a failed one (a time-out, a
// retrying status) is sent again until this many were made, the waits growing by this factor.
constexpr double kBatchSeconds = 600;
constexpr int kBatchAttempts = 3;
constexpr double kBatchBackoff = 2.0;
}  // namespace

BatchPostOutcome post_batch_request(const ojson& body, const QString& token) {
    BatchPostOutcome out;
    const std::string url = (state::base_url() + QStringLiteral("/process_batch")).toStdString();
    const http::Headers headers = {{"Authorization", "Bearer " + token.toStdString()}};
    // Sorts by the error's text: a message containing "401" or "Unauthorized", such as "HTTP 401",
    // becomes Unauthorized, and anything else becomes Other.
    auto sort_error = [&](const std::string& text) {
        const QString t = QString::fromStdString(text);
        out.kind = (t.contains(QStringLiteral("401")) || t.contains(QStringLiteral("Unauthorized")))
                       ? BatchPostOutcome::Kind::Unauthorized
                       : BatchPostOutcome::Kind::Other;
        out.error_text = t;
    };
    try {
        out.reply = api_utils::post_with_json_retry(url, body, headers, kBatchSeconds, kBatchAttempts, kBatchBackoff);
        out.kind = BatchPostOutcome::Kind::Ok;
    } catch (const api_utils::BatchSizeAdjustmentRequired& e) {
        out.kind = BatchPostOutcome::Kind::SizeAdjustment;
        out.new_size = e.new_size();
    } catch (const api_utils::Stopped& e) {
        out.kind = BatchPostOutcome::Kind::Stopped;
        out.error_text = QString::fromStdString(e.what());
    } catch (const api_utils::NetworkError& e) {
        out.kind = BatchPostOutcome::Kind::Network;
        out.error_text = QString::fromStdString(e.what());
    } catch (const api_utils::APIError& e) {
        sort_error(e.what());
    } catch (const std::exception& e) {
        sort_error(e.what());
    }
    return out;
}

double resident_memory_mib() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // The second field of statm is the resident size in pages, counted here as 4096 bytes each:
    // 25600 pages give 100 MiB.
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2) return 0;
    return parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0);
}
