#include "platform/smtp_client.h"

#include <cstring>

#include "platform/curl_library.h"

namespace smtp {

namespace {

// The message being uploaded and how many of its bytes read_cb has handed to curl so far; it lives
// on send's stack for the whole transfer.
struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t read_cb(char* buffer, size_t size, size_t nitems, void* userp) {
    auto* u = static_cast<Upload*>(userp);
    // curl calls repeatedly; once pos reaches the end, left is 0, and returning 0 ends the upload.
    // For a 100-byte message and a 64-byte buffer the calls return 64, 36, then 0.
    const size_t room = size * nitems;
    const size_t left = static_cast<size_t>(u->data->size() - u->pos);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, u->data->constData() + u->pos, n);
    u->pos += static_cast<qsizetype>(n);
    return n;
}

// The address is trimmed, and if it already starts with '<' it is passed as is; otherwise it is
// wrapped, so " a@b " becomes "<a@b>".
QByteArray bracketed(const QString& addr) {
    QByteArray a = addr.trimmed().toUtf8();
    if (!a.startsWith('<')) a = "<" + a + ">";
    return a;
}

// What the teacher reads first: the failure in one Korean sentence; the library's own
// text follows it in parentheses for whoever helps.
std::string failure_sentence(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "메일 서버 주소를 찾을 수 없습니다.";
    case CURLE_COULDNT_CONNECT: return "메일 서버에 연결할 수 없습니다.";
    case CURLE_OPERATION_TIMEDOUT: return "메일 서버가 제시간에 응답하지 않았습니다.";
    case CURLE_LOGIN_DENIED: return "메일 계정 로그인에 실패했습니다. 계정과 비밀번호 설정을 확인해주세요.";
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return "메일 서버와 보안 연결(TLS)을 맺을 수 없습니다.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return "메일 서버와의 연결이 끊어졌습니다.";
    default: return "메일 서버가 메일을 받지 않았습니다.";
    }
}

}  // namespace

void send(const Settings& s, const QString& from, const QStringList& to, const QByteArray& message) {
    if (s.host.isEmpty()) throw Error("메일 서버가 설정되지 않았습니다.");
    if (to.isEmpty()) throw Error("받는 사람이 설정되지 않았습니다.");
    const curl_library::Loaded& loaded = curl_library::get();
    if (!loaded.api) throw Error("메일을 보낼 준비를 할 수 없습니다. (" + loaded.error + ")");
    const curl_library::Api& lib = *loaded.api;
    const auto setopt = lib.easy_setopt;
    CURL* curl = lib.easy_init();
    if (!curl) throw Error("메일을 보낼 준비를 할 수 없습니다. (curl_easy_init failed)");
    curl_slist* rcpt = nullptr;
    const QByteArray url = "smtp://" + s.host.toUtf8() + ":" + QByteArray::number(s.port);
    const QByteArray mail_from = bracketed(from);
    std::vector<QByteArray> rcpt_texts;
    for (const QString& r : to) rcpt_texts.push_back(bracketed(r));
    for (const QByteArray& r : rcpt_texts) rcpt = lib.slist_append(rcpt, r.constData());
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    Upload upload{&message};
    char errbuf[CURL_ERROR_SIZE] = {0};

    setopt(curl, CURLOPT_URL, url.constData());
    // With CURLUSESSL_ALL the transfer fails unless the switch to TLS succeeds; only the test flag
    // drops to CURLUSESSL_NONE.
    setopt(curl, CURLOPT_USE_SSL, s.plain_for_tests ? static_cast<long>(CURLUSESSL_NONE)
                                                               : static_cast<long>(CURLUSESSL_ALL));
    setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!user.isEmpty()) {
        setopt(curl, CURLOPT_USERNAME, user.constData());
        setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    setopt(curl, CURLOPT_MAIL_FROM, mail_from.constData());
    setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    setopt(curl, CURLOPT_READFUNCTION, read_cb);
    setopt(curl, CURLOPT_READDATA, &upload);
    setopt(curl, CURLOPT_UPLOAD, 1L);
    setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    setopt(curl, CURLOPT_CONNECTTIMEOUT, s.connect_timeout_s);
    setopt(curl, CURLOPT_TIMEOUT, s.total_timeout_s);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which a process with several
    // threads needs.
    setopt(curl, CURLOPT_NOSIGNAL, 1L);
    setopt(curl, CURLOPT_ERRORBUFFER, errbuf);

    const CURLcode rc = lib.easy_perform(curl);
    // The handle and the recipient list are freed before the result is examined, so the throw
    // below leaks neither; upload and errbuf stay valid until perform returns.
    lib.slist_free_all(rcpt);
    lib.easy_cleanup(curl);
    if (rc != CURLE_OK) {
        // An empty first byte means libcurl left no detail in errbuf, so the generic easy_strerror
        // text for the code is used instead.
        const std::string technical = errbuf[0] ? errbuf : lib.easy_strerror(rc);
        throw Error(failure_sentence(rc) + " (" + technical + ")");
    }
}

}  // namespace smtp
