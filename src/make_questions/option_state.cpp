#include "make_questions/option_state.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <vector>

#include "generation/option_payload.h"
#include "platform/json_store.h"

namespace make_questions {

namespace {

// A boolean stays a boolean; another value becomes an integer when it converts.
ojson normalised(const ojson& v) {
    if (v.is_boolean()) return v;
    if (v.is_number_integer()) return v;
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d)) return static_cast<long long>(std::trunc(d));
        return v;
    }
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return v;
}

bool truthy(const ojson& v) {
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return !v.empty();
}

struct Lookup {
    const ojson& data;
    std::string storage_key, name;
    // The value under storage key + suffix, else name + suffix, else the fallback; a null
    // counts as absent.
    ojson get(const std::string& suffix, const ojson& fallback) const {
        for (const std::string& k : {storage_key + suffix, name + suffix}) {
            auto it = data.find(k);
            if (it != data.end() && !it->is_null()) return *it;
        }
        return fallback;
    }
};

}  // namespace

bool has_modified_options(const QString& type_name, const QString& options_file) {
    static const QRegularExpression numbered(QStringLiteral("\\s\\d+회"));
    QString name = type_name;
    name.remove(numbered);
    name = name.trimmed();
    const QString path = options_file.isEmpty() ? options::options_file_path() : options_file;
    if (!QFileInfo(path).isFile()) return false;
    try {
        JsonStore::ReadStatus status = JsonStore::ReadStatus::Ok;
        const ojson data = JsonStore(path).read(ojson::object(), &status);
        if (status != JsonStore::ReadStatus::Ok || !data.is_object()) {
            std::fprintf(stderr, "has_modified_options: %s cannot be read\n", qPrintable(path));
            return false;
        }
        QString sk = name;
        sk.remove(u'(').remove(u')');
        ojson defaults = options::OPTION_DEFAULTS();
        for (const std::string& t : options::QUESTION_TYPES_FOR_TRANSFORMATION()) {
            defaults[t + "paraphrase_enabled"] = false;
            defaults[t + "difficulty_level"] = 2;
            defaults[t + "length_level"] = 2;
            defaults[t + "content_change_mode"] = 0;
        }
        const Lookup stored{data, sk.toStdString(), name.toStdString()};
        const Lookup deflt{defaults, sk.toStdString(), name.toStdString()};
        auto differs = [&](const std::string& suffix, const ojson& fallback) {
            return normalised(stored.get(suffix, deflt.get(suffix, fallback))) !=
                   normalised(deflt.get(suffix, fallback));
        };

        if (truthy(stored.get("paraphrase_enabled", false))) return true;  // against false

        static const std::vector<std::string> range = {"normal_min_val", "normal_max_val", "hard_min_val",
                                                       "hard_max_val", "mode"};
        std::vector<std::pair<std::string, ojson>> own;
        static const QStringList range_types = {"빈칸추론", "내용일치", "내용일치(한)", "추론", "추론불가"};
        if (range_types.contains(name))
            for (const std::string& s : range) own.push_back({s, nullptr});
        else if (name == QStringLiteral("요지"))
            own = {{"mode", nullptr}};
        else if (name == QStringLiteral("주제영작"))
            own = {{"mode", nullptr}, {"number_of_words", nullptr}};
        else if (name == QStringLiteral("영작1") || name == QStringLiteral("영작2"))
            own = {{"_blank_mode", 0}, {"_questions_per_passage", 1}};
        else if (name == QStringLiteral("단어정리"))
            own = {{"vocab_level", 1}};
        else if (name == QStringLiteral("어법2단계"))
            own = {{"mode", 1}};
        for (const auto& [suffix, fallback] : own)
            if (differs(suffix, fallback)) return true;
        return false;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "has_modified_options: %s\n", e.what());
        return false;
    }
}

}  // namespace make_questions
