// The first page of a PDF as a PNG picture (the cover thumbnails), through the PDF module
// (plugins/pdf_pages, over poppler-qt6), opened on first use: the module is looked for beside
// the executable, then in the build's output folder.
#pragma once

#include <QString>

namespace pdf_pages {

// Renders page 1 of `pdf` at `dpi` into the PNG file `png`. False with the reason when the
// module cannot be loaded, the PDF cannot be read or the picture cannot be written.
bool first_page_to_png(const QString& pdf, const QString& png, int dpi, QString* why = nullptr);

}  // namespace pdf_pages
