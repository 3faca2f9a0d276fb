// 동반의어문제1 and 동반의어문제2 write their question straight into the document.
#include "platform/log.h"
#include "word_export/editing_internal.h"

namespace word_export::edit {

EditingResult 동반의어문제_편집(const EditingTexts& t, docx::Document* doc, logging::Logger&, bool) {
    if (doc == nullptr) return unchanged(t);  // no document (the HWPX export): nothing to write
    return unchanged(t);
}

}  // namespace word_export::edit
