#include "platform/pdf_pages.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "platform/shared_library.h"

#ifndef TOLVEX_PDF_MODULE
#define TOLVEX_PDF_MODULE ""
#endif

namespace pdf_pages {

namespace {

using RenderFn = int (*)(const char*, const char*, int);

const char* const kModuleName = "libtolvex_pdf_pages.so";

// The module's render function, or null with the reason.
RenderFn module_function(QString* why) {
    static RenderFn fn = nullptr;
    static auto& failure = *new QString;
    static std::once_flag once;
    std::call_once(once, [] {
        static auto& lib = *new SharedLibrary();
        // beside the executable when installed, else where the build put it; found without
        // QCoreApplication, as it may be asked on any thread
        QStringList places;
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        if (!exe.isEmpty()) places << QFileInfo(exe).absolutePath() + u'/' + QLatin1String(kModuleName);
        if (*TOLVEX_PDF_MODULE) places << QString::fromUtf8(TOLVEX_PDF_MODULE);
        QStringList reasons;
        for (const QString& path : places) {
            if (!QFileInfo::exists(path)) continue;
            if (lib.open_path(path) && lib.bind(fn, "tolvex_pdf_first_page_to_png")) return;
            reasons << lib.error();
            fn = nullptr;
            break;  // a module that is there but does not load is not passed over
        }
        failure = reasons.isEmpty() ? QStringLiteral("the PDF module %1 is missing").arg(QLatin1String(kModuleName))
                                    : reasons.join(QStringLiteral("; "));
    });
    if (!fn && why) *why = failure;
    return fn;
}

}  // namespace

bool first_page_to_png(const QString& pdf, const QString& png, int dpi, QString* why) {
    const RenderFn render = module_function(why);
    if (!render) return false;
    switch (render(pdf.toUtf8().constData(), png.toUtf8().constData(), dpi)) {
    case 0: return true;
    case 1: if (why) *why = QStringLiteral("cannot read the PDF %1").arg(pdf); return false;
    case 2: if (why) *why = QStringLiteral("the first page of %1 did not render").arg(pdf); return false;
    case 3: if (why) *why = QStringLiteral("cannot write %1").arg(png); return false;
    default: if (why) *why = QStringLiteral("rendering %1 failed").arg(pdf); return false;
    }
}

}  // namespace pdf_pages
