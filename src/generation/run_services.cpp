#include "generation/run_services.h"

#include <QFile>

#include "generation/api_utils.h"
#include "generation/option_payload.h"
#include "platform/ui_poster.h"
#include "core/app_state.h"

BatchPostOutcome post_batch_request(const ojson& body, const QString& token) {
    BatchPostOutcome out;
    const std::string url = (state::base_url() + QStringLiteral("/process_batch")).toStdString();
    const http::Headers headers = {{"Authorization", "Bearer " + token.toStdString()}};
    auto sort_error = [&](const std::string& text) {
        const QString t = QString::fromStdString(text);
        out.kind = (t.contains(QStringLiteral("401")) || t.contains(QStringLiteral("Unauthorized")))
                       ? BatchPostOutcome::Kind::Unauthorized
                       : BatchPostOutcome::Kind::Other;
        out.error_text = t;
    };
    try {
        out.reply = api_utils::post_with_json_retry(url, body, headers, 600, 3, 2.0);
        out.kind = BatchPostOutcome::Kind::Ok;
    } catch (const api_utils::BatchSizeAdjustmentRequired& e) {
        out.kind = BatchPostOutcome::Kind::SizeAdjustment;
        out.new_size = e.new_size();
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
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2) return 0;
    return parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0);
}

RunServices make_run_services(const RunEnvironment& env) {
    RunServices s;
    generation::GenerationClient* client = env.client;
    s.fetch_result = [client](const QString& sheet_type, const QString& id, const QString& passage,
                              const QString& prompt, const QString& ai) {
        if (!client) return FetchOutcome{};
        return client->fetch_result(sheet_type, id, passage, prompt, ai);
    };
    s.reset_session = [client] {
        if (client) client->reset_session();
    };
    s.get_current_options_for_type = [](const QString& t) { return options::get_current_options_for_type(t); };
    s.load_transformation_settings = [] { return options::load_transformation_settings(); };
    s.post_batch = post_batch_request;
    s.silent_relogin = env.silent_relogin;
    auto session = env.session;
    s.user_token = [session] { return session ? session().user_token : QString(); };
    s.username = [session] { return session ? session().username : QString(); };
    s.user_role = [session] { return session ? session().user_role : QStringList(); };
    s.batch_processor = env.batch_processor;
    s.apply_dynamic_batch_size = env.apply_dynamic_batch_size;
    if (env.warning_box) {
        auto box = env.warning_box;
        s.warning_box = [box, ui = env.ui](const QString& t, const QString& m) {
            ui_poster().post_and_wait(ui, [&] { box(t, m); });
        };
    }
    s.sample_box = env.sample_box;
    s.shown_sheet = env.shown_sheet;
    s.reload_table = env.reload_table;
    s.show_sheet = env.show_sheet;
    s.refresh_sheet_selector = env.refresh_sheet_selector;
    s.close_make_questions_window = env.close_make_questions_window;
    s.process_excel_실모 = env.process_excel_실모;
    s.batch_min_size = env.batch_min_size;
    if (auto* client = env.client)
        s.set_current_manual_override_raw = [client](std::optional<ojson> o) {
            client->set_current_manual_override_raw(std::move(o));
        };
    s.process_tts_sheet = env.process_tts_sheet;
    s.resident_mib = resident_memory_mib;
    return s;
}
