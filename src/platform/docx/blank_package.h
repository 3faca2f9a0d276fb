// The parts of a new, empty A4 document (part name -> bytes).
#pragma once

#include <map>
#include <string>

namespace docx::detail {
std::map<std::string, std::string> blank_package();
}
