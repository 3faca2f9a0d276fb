// Whether a type's stored options differ from their defaults (the orange "옵션" buttons).
#pragma once

#include <QString>

#include "platform/json_store.h"

namespace make_questions {

// has_modified_options: the type name without its blank + number + "회" groups; the
// stored values under the storage key (no parentheses), else under the name itself,
// compared with the defaults (numbers compared as integers). The paraphrase switch, and
// while it is on the three paraphrase levels, count for every type; the type's own keys
// for 빈칸추론, 내용일치, 내용일치(한), 추론, 추론불가, 요지, 주제영작, 영작1, 영작2,
// 단어정리 and 어법2단계 (their keys of the options registry). A stored null counts as
// absent, as the run's readers take it. No file, a file that cannot be read, an empty
// name or any failure: false.
bool has_modified_options(const QString& type_name, const QString& options_file = {});
// The same on an already parsed options object (a window colouring many buttons at once).
bool has_modified_options_in(const QString& type_name, const ojson& data);

}  // namespace make_questions
