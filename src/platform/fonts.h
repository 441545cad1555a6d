// The Japanese font the windows are designed in, mapped to the fonts this desktop has.
#pragma once

#include <QFont>
#include <QString>

namespace fonts {

inline constexpr char16_t designFamily[] = u"ＭＳ Ｐゴシック";

// Maps the design family to IPAPGothic, then Noto Sans CJK JP, for any font made by that name.
// Call once, before any window.
void installSubstitutions();

// The family the design family stands for here: itself when installed, else its first installed
// substitute. Resolved once: asking the font system for a family it lacks costs a fallback search
// on every new size, which start-up cannot afford.
QString family();

// The design family at a point size.
QFont japanese(double pointSize, bool bold = false);

} // namespace fonts
