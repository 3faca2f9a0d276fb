// Diagram routes of the stand-in: the generation server's GET /api/plantuml/png/<encoded>
// (a bearer token needed, else 401) and the public diagram server under the default
// setting, GET /plantuml/plantuml/png/<encoded> (no authorisation).
//
// Both decode the text (the diagram servers' 64-character alphabet, then raw inflate) and
// answer 400 unless it, trimmed, begins "@startuml"; otherwise a real grey PNG 120 pixels
// wide and 20 pixels high per line of the diagram text. Scripted replies (404, 500, delay,
// drop, a 200 body that is no PNG) are queued under the prefixes "/api/plantuml/png/" and
// "/plantuml/plantuml/png/".
#include <zlib.h>

#include <string>

#include "standin.h"

namespace {

const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

// The diagram text, or false when the path is not a valid encoding.
bool decode(const std::string& encoded, std::string& text) {
    std::string bytes;
    unsigned bits = 0;
    int have = 0;
    for (char c : encoded) {
        const auto v = kAlphabet.find(c);
        if (v == std::string::npos) return false;
        bits = (bits << 6) | static_cast<unsigned>(v);
        have += 6;
        if (have >= 8) {
            have -= 8;
            bytes += static_cast<char>((bits >> have) & 0xFF);
        }
    }
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return false;
    zs.next_in = reinterpret_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
        if (out.size() > (1u << 20)) rc = Z_DATA_ERROR;
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return false;
    text = out;
    return true;
}

std::string trimmed(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

void answer_diagram(const httplib::Request& req, httplib::Response& res) {
    std::string text;
    if (!decode(req.matches[1].str(), text) || trimmed(text).rfind("@startuml", 0) != 0) {
        standin::send_text(res, 400, "bad diagram text");
        return;
    }
    uint32_t lines = 1;
    for (char c : trimmed(text))
        if (c == '\n') ++lines;
    standin::send_text(res, 200, standin::make_png(120, 20 * lines), "image/png");
}

void install(httplib::Server& server, standin::State& state) {
    standin::prefix_route(server, state, "GET", "/api/plantuml/png/", [](const httplib::Request& req, httplib::Response& res) {
        if (standin::bearer_token(req).empty()) {
            standin::send_json(res, 401, {{"error", "Invalid token"}});
            return;
        }
        answer_diagram(req, res);
    });
    standin::prefix_route(server, state, "GET", "/plantuml/plantuml/png/", answer_diagram);
}

const standin::Registrar registrar("plantuml", install);

}  // namespace
