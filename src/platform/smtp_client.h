// Sending one mail over SMTP with libcurl. Production connections must switch to TLS with
// STARTTLS (the server certificate verified) before logging in; only tests may talk plain
// SMTP to a local listener.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace smtp {

struct Settings {
    QString host;
    int port = 587;
    QString user;      // no login when empty
    QString password;  // never logged
    long connect_timeout_s = 10;
    long total_timeout_s = 120;
    // Test only: no STARTTLS (a plain local listener).
    bool plain_for_tests = false;
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sends a complete RFC 5322 message (CRLF line ends). Throws smtp::Error on any failure
// (connection, TLS, login, refused sender, recipient or message).
void send(const Settings& settings, const QString& from, const QStringList& to, const QByteArray& message);

}  // namespace smtp
