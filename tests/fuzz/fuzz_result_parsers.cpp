// The result parsers of every sheet type on any reply text: the first byte picks the sheet
// type (every type and level the program writes, the mock-exam sheets; 0xff the mock exam's
// 내용일치 parser), the rest is the
// result text, then a NUL and the row's passage. A parser gives one text or three, never
// crashes, and ends in bounded time.
#include <QStringList>
#include <cstdlib>

#include "fuzz_common.h"
#include "generation/process_result_from_flask.h"
#include "core/type_tables.h"

namespace {

const QStringList& sheet_types() {
    static const QStringList types = [] {
        QStringList out;
        for (const QString& k : tables::문제_type_level_keys()) out << k;
        for (const QString& k : tables::자료_type_level_keys()) out << k;
        for (const QString& k : tables::교재_type_level_keys()) out << k;
        for (const QString& k : tables::시트_DEFAULT_ORDER) out << k;
        for (const QString& k : tables::실모rows) out << k + QStringLiteral("_실모") << k + QStringLiteral("_Hard_실모");
        out.removeDuplicates();
        return out;
    }();
    return types;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    (void)fuzz::scratch();  // HOME: the writing parsers read their options file
    const QString type = sheet_types()[data[0] % sheet_types().size()];
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QString result = QString::fromUtf8(nul < 0 ? rest : rest.left(nul));
    const QString passage = nul < 0 ? QString() : QString::fromUtf8(rest.mid(nul + 1));
    // the mock exam's own 내용일치 parser is called by the mock exam, not by the dispatch
    const ResultParts parts = data[0] == 0xff ? result가공_내용일치_실모(result)
                                              : process_result_based_on_sheet_type(result, type, passage);
    if (parts.size() != 1 && parts.size() != 3) std::abort();
    return 0;
}
