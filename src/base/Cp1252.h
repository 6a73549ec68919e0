#pragma once
// The Windows ANSI code page (1252) <-> UTF-8. Used for the company file and for
// names on the wire when the server does not speak UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace zev {

std::string Cp1252ParaUtf8(std::string_view cp1252);
// nullopt when a character has no CP1252 byte.
std::optional<std::string> Utf8ParaCp1252(std::string_view utf8);
// The UTF-8 text without the characters that have no CP1252 byte (and without
// broken sequences).
std::string SoCp1252(std::string_view utf8);

} // namespace zev
