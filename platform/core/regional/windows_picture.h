// Windows writes its date and time formats as pictures ("dd.MM.yyyy",
// "h:mm:ss tt"); this turns them into the directives of regional.h, and
// directives back into a picture.
// Plain string work, compiled on every platform so that it is tested everywhere.
#pragma once

#include <string>
#include <string_view>

namespace regional {

// d dd ddd dddd, M MM MMM MMMM, y yy yyyy (and longer), h hh H HH, m mm, s ss,
// t tt; text in single quotes is literal ('' is one quote); g/gg (the era) is
// left out; every other character is literal. A literal '%' is written "%%".
std::string formatFromWindowsPicture(std::string_view picture);

// The picture of a format of regional.h, as the workstation's date and time
// are described to the company database: %d dd, %-d and %e d, %m MM, %-m M,
// %Y yyyy, %y yy, %b MMM, %B MMMM, %a ddd, %A dddd, %H HH, %-H and %k H,
// %I hh, %-I and %l h, %M mm, %S ss, %p tt, and %T %R %r %D %F spelled out.
// Literal text holding a letter, a quote or a character beyond ASCII is
// quoted ('' for a quote); other literal characters stand as they are.
std::string windowsPictureFromFormat(std::string_view format);

}  // namespace regional
