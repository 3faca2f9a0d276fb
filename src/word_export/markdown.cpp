// The passage-analysis markdown as paragraphs, and its PlantUML blocks as pictures fetched
// from the generation server or the public diagram server.
#include <QRegularExpression>
#include <zlib.h>

#include "core/app_state.h"
#include "platform/http_client.h"
#include "platform/log.h"
#include "platform/sleeper.h"
#include "word_export/converter.h"
#include "word_export/textbook_blocks.h"

namespace word_export {

namespace {

// Each 6-bit group indexes this table, so encode_plantuml relies on it holding exactly 64
// characters.
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
const std::string kUserAgent = "Tolvex/2.4.4";
// Passed as both timeout arguments of every diagram request.
constexpr double kRequestSeconds = 15;

QByteArray raw_deflate(const QByteArray& data) {
    z_stream zs{};
    // Window bits of -15 ask zlib for a raw deflate stream with no zlib header or checksum.
    if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("다이어그램 코드를 압축할 수 없습니다 (deflateInit2)");
    // deflateBound gives the worst-case output size for this input, so one deflate call with
    // Z_FINISH can complete into the buffer.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const auto written = static_cast<qsizetype>(zs.total_out);
    deflateEnd(&zs);
    // Anything but Z_STREAM_END means the stream did not finish. The exception reaches
    // add_markdown_content, which writes the code block instead.
    if (rc != Z_STREAM_END) throw std::runtime_error("다이어그램 코드를 압축할 수 없습니다 (deflate)");
    // The buffer was sized for the worst case; only the first total_out bytes hold data.
    out.truncate(written);
    return out;
}

docx::Run plain_run(docx::Paragraph p, const QString& text) { return p.add_run(text); }

}  // namespace

// Packs each three compressed bytes into four 6-bit indexes, high bits first, with no padding. A
// 5-byte stream gives one full group of 4 characters and a tail of 3, 7 in all.
QString encode_plantuml(const QString& text) {
    const QByteArray z = raw_deflate(text.toUtf8());
    const auto* b = reinterpret_cast<const unsigned char*>(z.constData());
    const qsizetype n = z.size();
    QString out;
    out.reserve(n / 3 * 4 + 4);
    qsizetype i = 0;
    for (; i + 2 < n; i += 3) {
        out += QLatin1Char(kAlphabet[b[i] >> 2]);
        out += QLatin1Char(kAlphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)]);
        out += QLatin1Char(kAlphabet[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)]);
        out += QLatin1Char(kAlphabet[b[i + 2] & 63]);
    }
    // Two leftover bytes hold 16 bits and are written as three characters, the last with its low
    // two bits zero. One leftover byte gives two characters.
    if (n - i == 2) {
        out += QLatin1Char(kAlphabet[b[i] >> 2]);
        out += QLatin1Char(kAlphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)]);
        out += QLatin1Char(kAlphabet[(b[i + 1] & 15) << 2]);
    } else if (n - i == 1) {
        out += QLatin1Char(kAlphabet[b[i] >> 2]);
        out += QLatin1Char(kAlphabet[(b[i] & 3) << 4]);
    }
    return out;
}

// ---- fetching ------------------------------------------------------------------------------------

std::optional<QByteArray> ExcelToWordConverter::generate_diagram_from_plantuml(const QString& plantuml_text) {
    const QString encoded = encode_plantuml(plantuml_text);
    // Keyed by the encoded text and filled only on success, so a diagram that failed is fetched
    // again the next time it appears.
    if (auto hit = diagram_cache.find(encoded); hit != diagram_cache.end()) return hit->second;
    if (!http_client) http_client = std::make_shared<http::Client>();
    // An injected sleeper is used when present. Otherwise default_wait holds a default one for the
    // length of this call, keeping the reference below valid.
    std::shared_ptr<Sleeper> default_wait = sleeper ? nullptr : default_sleeper();
    Sleeper& wait = sleeper ? *sleeper : *default_wait;
    logging::Logger& log = *app_logger;
    const http::Timeouts timeouts = http::Timeouts::seconds(kRequestSeconds, kRequestSeconds);
    auto keep = [&](const std::string& body) {
        QByteArray png(body.data(), static_cast<qsizetype>(body.size()));
        diagram_cache[encoded] = png;
        return png;
    };

    // The private route needs both a non-empty token and a non-empty base URL; without them the
    // public server is asked directly.
    if (user_token && !user_token->isEmpty() && base_url && !base_url->isEmpty()) {
        http::Request req;
        req.url = (*base_url + QStringLiteral("/api/plantuml/png/") + encoded).toStdString();
        req.headers = {{"Authorization", "Bearer " + user_token->toStdString()}, {"User-Agent", kUserAgent}};
        req.timeouts = timeouts;
        // the server's own renderer: a 404 (its cache still filling) is asked once more
        constexpr int kPrivateAttempts = 2;
        // At most two requests. Only a 404 on the first one is retried after one second; any other
        // status, a second 404 or a transport error falls through to the public server.
        for (int attempt = 1; attempt <= kPrivateAttempts; ++attempt) {
            try {
                const http::Response r = http_client->send(req);
                if (r.status == 200) return keep(r.body);
                if (r.status == 404 && attempt < kPrivateAttempts) {
                    log.warning(QStringLiteral("Private PlantUML API returned 404, retrying in 1s... (attempt %1)").arg(attempt));
                    wait.sleep_seconds(1);
                    continue;
                }
                log.warning(QStringLiteral("Private PlantUML API returned %1, falling back to public API").arg(r.status));
            } catch (const http::TransportError& e) {
                log.warning(QStringLiteral("Private PlantUML API error: %1, falling back to public API")
                                .arg(QString::fromUtf8(e.what())));
            }
            break;
        }
    }

    // This half-second pause comes before the public server on every path, including straight
    // after a private failure.
    wait.sleep_seconds(0.5);
    http::Request req;
    req.url = (state::plantuml_server() + QStringLiteral("/plantuml/png/") + encoded).toStdString();
    req.headers = {{"User-Agent", kUserAgent}};
    req.timeouts = timeouts;
    constexpr int kAttempts = 3;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        QString error;
        try {
            const http::Response r = http_client->send(req);
            // Any status outside 400–599 counts as a diagram, so a 3xx body is also returned and
            // cached.
            if (r.status < 400 || r.status > 599) {
                log.info(QStringLiteral("PlantUML diagram generated via public API"));
                return keep(r.body);
            }
            error = QStringLiteral("%1 %2: %3")
                        .arg(r.status)
                        .arg(r.status < 500 ? QStringLiteral("요청 오류") : QStringLiteral("서버 오류"),
                             QString::fromStdString(req.url));
        } catch (const http::TransportError& e) {
            error = QString::fromUtf8(e.what());
        }
        if (attempt == kAttempts) {
            log.error(QStringLiteral("Failed to generate PlantUML diagram after %1 public API attempts: %2").arg(kAttempts).arg(error));
            break;
        }
        // Waits 3 s after the first failure and 6 s after the second. The third failure logs the
        // last error and gives up, so a dead server costs 9.5 s of pauses plus three timeouts.
        const int w = attempt == 1 ? 3 : 6;
        log.warning(QStringLiteral("Public API attempt %1 failed: %2. Retrying in %3s...").arg(attempt).arg(error).arg(w));
        wait.sleep_seconds(w);
    }
    return std::nullopt;
}

// ---- rendering -------------------------------------------------------------------------------------

void ExcelToWordConverter::_add_text_with_bold_markdown(docx::Paragraph paragraph, const QString& text) {
    // Matches "**" pairs around text with no '*' inside, so "**a*b**" and an unclosed "**a" stay
    // plain.
    static const auto& bold = *new QRegularExpression(QStringLiteral("\\*\\*([^*]+)\\*\\*"));
    qsizetype pos = 0;
    auto it = bold.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text between matches goes out as unstyled runs: "a **b** c" gives "a ", a bold "b" and "
        // c".
        if (m.capturedStart() > pos) plain_run(paragraph, text.mid(pos, m.capturedStart() - pos));
        paragraph.add_run(m.captured(1)).set_bold(true);
        pos = m.capturedEnd();
    }
    if (pos < text.size()) plain_run(paragraph, text.mid(pos));
}

void ExcelToWordConverter::add_markdown_content(docx::Document& doc, const QString& markdown) {
    auto code_block = [&](const QString& code) {
        // The whole code goes into one bordered paragraph as a single run's text, one point
        // smaller than the body text.
        docx::Paragraph p = create_bordered_paragraph(doc, QStringLiteral("Normal_code_block"));
        docx::Run r = p.add_run();
        r.add_text(code);
        r.set_latin_font(QStringLiteral("Courier New"));
        r.set_size(size_text - 1);
    };
    auto diagram_or_code = [&](const QString& code) {
        std::optional<QByteArray> png;
        // Errors while encoding or fetching are logged and leave png empty, so the diagram falls
        // back to its code instead of stopping the export.
        try {
            png = generate_diagram_from_plantuml(code);
        } catch (const std::exception& e) {  // an address the client cannot use, ...: the export goes on
            app_logger->error(QStringLiteral("Failed to generate PlantUML diagram: ") + QString::fromUtf8(e.what()));
        }
        if (!png) {
            code_block(code);
            return;
        }
        // The paragraph is added before the picture. If insertion fails, it is removed again so no
        // stray empty paragraph is left before the code block.
        docx::Paragraph p = doc.body().add_paragraph();
        try {
            // Pictures are set 2 inches wide and followed by an empty paragraph as spacing.
            p.add_run().add_picture(*png, 2 * docx::kEmuPerInch);
            doc.body().add_paragraph();
            return;
        } catch (const docx::Error& e) {
            if (e.kind() == docx::ErrorKind::NotPng)
                app_logger->error(QStringLiteral("PlantUML private API returned unreadable image bytes; falling back to code block"));
            else
                app_logger->error(QStringLiteral("Failed to insert PlantUML diagram: ") + e.message());
        } catch (const std::exception& e) {
            app_logger->error(QStringLiteral("Failed to insert PlantUML diagram: ") + QString::fromUtf8(e.what()));
        }
        p.remove();
        code_block(code);
    };

    bool in_code = false;
    QStringList code_lines;
    for (const QString& raw : markdown.split(u'\n')) {
        const QString line = raw.trimmed();
        // Fence lines are recognised after trimming, and any text after the backticks is ignored.
        // The first fence opens a block and the next one closes it.
        if (line.startsWith(QStringLiteral("```"))) {
            if (!in_code) {
                in_code = true;
                code_lines.clear();
                continue;
            }
            in_code = false;
            // An empty fenced block writes nothing.
            if (code_lines.isEmpty()) continue;
            const QString code = code_lines.join(u'\n');
            // Only a block whose first non-blank text is "@startuml" is sent for rendering; any
            // other block becomes a plain code block.
            if (code.trimmed().startsWith(QStringLiteral("@startuml")))
                diagram_or_code(code);
            else
                code_block(code);
            continue;
        }
        if (in_code) {
            // Code lines keep their untrimmed text so indentation survives in the code block.
            code_lines << raw;
            continue;
        }
        if (line.isEmpty()) continue;
        // A horizontal rule becomes an empty paragraph.
        if (line == u"---") {
            doc.body().add_paragraph();
            continue;
        }
        const struct {
            const char* marker;
            double extra;
        } headings[] = {{"### ", 0}, {"## ", 1}, {"# ", 2}};
        bool heading = false;
        for (const auto& h : headings) {
            const QString marker = QString::fromLatin1(h.marker);
            if (!line.startsWith(marker)) continue;
            QString t = line.mid(marker.size());
            // Bold markers are stripped because the whole heading run is already bold.
            t.remove(QStringLiteral("**"));
            docx::Paragraph p = doc.body().add_paragraph({}, QStringLiteral("Normal_modified"));
            docx::Run r = p.add_run(t);
            r.set_bold(true);
            r.set_size(size_text + h.extra);
            heading = true;
            break;
        }
        if (heading) continue;
        docx::Paragraph p = doc.body().add_paragraph({}, QStringLiteral("Normal_modified"));
        if (line.startsWith(QStringLiteral("> "))) {
            p.set_indent_left(720);  // 0.5 inch
            _add_text_with_bold_markdown(p, line.mid(2));
            // Italic is applied after the bold split, so every run of the quote, bold or not, ends
            // up italic.
            for (docx::Run r : p.runs()) r.set_italic(true);
        } else if (line.startsWith(QStringLiteral("- "))) {
            // The bullet is its own plain run ahead of the item's runs.
            p.add_run(QStringLiteral("\u2022 "));
            _add_text_with_bold_markdown(p, line.mid(2));
        } else {
            _add_text_with_bold_markdown(p, line);
        }
    }
    // a fence left open: what it collected is still the server's text
    if (in_code && !code_lines.isEmpty()) code_block(code_lines.join(u'\n'));
}

}  // namespace word_export
