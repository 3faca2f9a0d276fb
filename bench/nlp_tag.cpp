// The whole process of tagging a text, as bench/compare_nlp.sh times it beside the Perl
// tagger: load the English model, tag the text of FILE with parts of speech, write it as
// the Perl tagger does ("<nn>word</nn> ...", its own tag names) to standard output.
//
//   build/bin/nlp_tag FILE              (model tags only: what the Perl tagger gives)
//   build/bin/nlp_tag --pipeline FILE   (the program's whole pipeline: Universal tags, lemmas)
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/nlp/nlp.h"

int main(int argc, char* argv[]) {
    const bool pipeline = argc == 3 && std::strcmp(argv[1], "--pipeline") == 0;
    if (argc != 2 && !pipeline) {
        std::fprintf(stderr, "usage: %s [--pipeline] FILE\n", argv[0]);
        return 2;
    }
    QFile f(QFile::decodeName(argv[argc - 1]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[argc - 1]);
        return 2;
    }
    const QString text = QString::fromUtf8(f.readAll());
    QString error;
    if (!nlp::load(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::string out;
    if (pipeline) {
        out.reserve(size_t(text.size()) * 3);
        for (const nlp::Token& t : nlp::pipeline().tokens(text)) {
            out += t.text.toStdString();
            out += '/';
            out += t.pos.toStdString();
            out += '/';
            out += t.lemma.toStdString();
            out += ' ';
        }
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
    } else {
        // written out in pieces as it is made, not held whole
        constexpr size_t kPiece = 1 << 16;
        out.reserve(kPiece + 256);
        nlp::tag_words(text, [&](QStringView form, std::string_view tag) {
            out += '<';
            out += tag;
            out += '>';
            for (QChar c : form) {
                if (c.unicode() < 0x80) out += char(c.unicode());
                else out += QString(c).toStdString();
            }
            out += "</";
            out += tag;
            out += "> ";
            if (out.size() >= kPiece) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        });
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
