// Windows-1252, the single-byte code page of the stored station texts.
// Texts are UTF-8 in memory and converted only at the file boundary.
#pragma once

#include <string>
#include <string_view>

namespace korvo {

// Every byte maps to one character; the five bytes the code page leaves
// undefined map to the control characters of the same value, so that any
// byte string survives a load and save unchanged.
std::string Cp1252ToUtf8(std::string_view bytes);

// One byte per character; a character the code page cannot hold, and any
// malformed UTF-8 byte, becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace korvo
