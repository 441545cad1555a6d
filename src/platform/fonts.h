// The Japanese font the windows are designed in, mapped to the fonts this desktop has.
#pragma once

#include <QFont>

namespace fonts {

inline constexpr char16_t designFamily[] = u"ＭＳ Ｐゴシック";

// Maps the design family to IPAPGothic, then Noto Sans CJK JP. Call once, before any window.
void installSubstitutions();

// The design family at a point size.
QFont japanese(double pointSize, bool bold = false);

} // namespace fonts
