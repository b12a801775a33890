// Windows writes its date and time formats as pictures ("dd.MM.yyyy",
// "h:mm:ss tt"); this turns them into the directives of regional.h.
// Plain string work, compiled on every platform so that it is tested everywhere.
#pragma once

#include <string>
#include <string_view>

namespace regional {

// d dd ddd dddd, M MM MMM MMMM, y yy yyyy (and longer), h hh H HH, m mm, s ss,
// t tt; text in single quotes is literal ('' is one quote); g/gg (the era) is
// left out; every other character is literal. A literal '%' is written "%%".
std::string formatFromWindowsPicture(std::string_view picture);

}  // namespace regional
