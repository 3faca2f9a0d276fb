// Compiles the tagger's model files (tags.yml, words.yml, unknown.yml) into the flat image
// the program maps at start-up. Run by the build:
//
//   nlp_model_compiler MODEL_DIR OUTPUT
//
// The image records the folder and the size and time of each model file, so a model
// changed after the build is read from its files again rather than from a stale image.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <string>

#include "platform/nlp/tagger.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODEL_DIR OUTPUT\n", argv[0]);
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    const QString out = QFile::decodeName(argv[2]);
    std::string image;
    QString error;
    if (!nlp::detail::Tagger::compile(dir, image, &error)) {
        // the program reads the model files itself (and reports what is wrong with them)
        std::fprintf(stderr, "warning: tagger model not compiled: %s\n", qPrintable(error));
        image.clear();
    }
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(image.data(), qint64(image.size())) != qint64(image.size()) ||
        !file.commit()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
