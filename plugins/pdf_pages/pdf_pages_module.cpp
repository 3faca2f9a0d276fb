// The PDF module: the first page of a PDF rendered with poppler-qt6 and written as a PNG
// file. The program opens it on first use (platform/pdf_pages), so neither poppler nor the
// libraries it pulls in are loaded at start.
#include <QImage>
#include <QString>
#include <exception>
#include <memory>
#include <poppler-qt6.h>

// 0: written; 1: the PDF cannot be read (or is locked); 2: no first page or it did not
// render; 3: the PNG cannot be written; 4: anything else.
extern "C" Q_DECL_EXPORT int tolvex_pdf_first_page_to_png(const char* pdf_utf8, const char* png_utf8, int dpi) {
    try {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(QString::fromUtf8(pdf_utf8));
        if (!doc || doc->isLocked()) return 1;
        std::unique_ptr<Poppler::Page> page = doc->page(0);
        const QImage image = page ? page->renderToImage(dpi, dpi) : QImage();
        if (image.isNull()) return 2;
        return image.save(QString::fromUtf8(png_utf8), "PNG") ? 0 : 3;
    } catch (const std::exception&) {
        return 4;
    }
}
