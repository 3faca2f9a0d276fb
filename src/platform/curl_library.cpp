/*
 * Loads libcurl at run time. open() tries file names in order, binds every function of Api, runs
 * curl's global init and, on success, keeps the library and the table for the rest of the process.
 * get() keeps the process's outcome from its first call. When tests have set names, it instead
 * keeps a separate outcome that is rebuilt after each set_names_for_tests.
 */
#include "platform/curl_library.h"

#include <memory>
#include <mutex>

#include "platform/log.h"
#include "platform/shared_library.h"

namespace curl_library {

namespace {

template <typename F>
bool bind(SharedLibrary& lib, F& fn, const char* symbol, std::string& missing) {
    if (lib.bind(fn, symbol)) return true;
    if (!missing.empty()) missing += ", ";
    missing += symbol;
    return false;
}

}  // namespace

Loaded open(const std::vector<std::string>& names) {
    Loaded out;
    std::unique_ptr<SharedLibrary> lib;
    std::string reasons;
    for (const std::string& name : names) {
        auto candidate = std::make_unique<SharedLibrary>();
        if (candidate->open_path(QString::fromStdString(name))) {
            // tried is overwritten with the name that opened, dropping the ones that failed before
            // it. With "libcurl.so.4" absent and "libcurl.so" present, it becomes "libcurl.so".
            lib = std::move(candidate);
            out.tried = name;
            break;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += candidate->error().toStdString();
        if (!out.tried.empty()) out.tried += ", ";
        out.tried += name;
    }
    if (!lib) {
        out.error = "libcurl을 불러올 수 없습니다: " + reasons;
        return out;
    }
    auto api = std::make_unique<Api>();
    std::string missing;
    // &= rather than && means every symbol is tried even after one is missing. The error then
    // lists them all, for example "curl_easy_reset, curl_slist_append".
    bool ok = bind(*lib, api->global_init, "curl_global_init", missing);
    ok &= bind(*lib, api->easy_init, "curl_easy_init", missing);
    ok &= bind(*lib, api->easy_cleanup, "curl_easy_cleanup", missing);
    ok &= bind(*lib, api->easy_reset, "curl_easy_reset", missing);
    ok &= bind(*lib, api->easy_setopt, "curl_easy_setopt", missing);
    ok &= bind(*lib, api->easy_perform, "curl_easy_perform", missing);
    ok &= bind(*lib, api->easy_getinfo, "curl_easy_getinfo", missing);
    ok &= bind(*lib, api->easy_strerror, "curl_easy_strerror", missing);
    ok &= bind(*lib, api->slist_append, "curl_slist_append", missing);
    ok &= bind(*lib, api->slist_free_all, "curl_slist_free_all", missing);
    if (!ok) {
        out.error = "libcurl을 불러올 수 없습니다: 다음 함수가 없습니다: " + missing;
        return out;
    }
    if (const CURLcode rc = api->global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
        out.error = "libcurl을 초기화할 수 없습니다 (오류 " + std::to_string(int(rc)) + ")";
        return out;
    }
    // curl keeps global state for the rest of the process: so do the library and the table
    out.library = lib.release();
    out.api = api.release();
    return out;
}

namespace {
std::mutex g_test_m;
std::vector<std::string> g_test_names;
std::unique_ptr<Loaded> g_test_loaded;
}  // namespace

void set_names_for_tests(std::vector<std::string> names) {
    std::lock_guard lock(g_test_m);
    g_test_names = std::move(names);
    g_test_loaded.reset();
}

const Loaded& get() {
    {
        std::lock_guard lock(g_test_m);
        if (!g_test_names.empty()) {
            if (!g_test_loaded) g_test_loaded = std::make_unique<Loaded>(open(g_test_names));
            // The reference points into g_test_loaded, which the next set_names_for_tests
            // replaces, so it is valid only until that call.
            return *g_test_loaded;
        }
    }
    // the library's own file name (its SONAME); the unversioned name of a development setup
    static const auto& loaded = *new Loaded([] {
        Loaded l = open({"libcurl.so.4", "libcurl.so"});
        if (!l.api)
            logging::get(QStringLiteral("app")).error(
                QStringLiteral("인터넷 연결에 쓰는 라이브러리를 열 수 없습니다: ") + QString::fromStdString(l.error));
        return l;
    }());
    return loaded;
}

}  // namespace curl_library
