// The Japanese font the windows are designed in, mapped to the fonts this desktop has.
#pragma once

#include <QFont>
#include <QString>

#include <future>

namespace fonts {

inline constexpr char16_t designFamily[] = u"ＭＳ Ｐゴシック";

// Starts reading the desktop's font configuration and font caches on a thread of its own, which
// Qt's font database would otherwise do on the user-interface thread at the first font asked
// for; the application object can be made meanwhile. Wait for it before the first font.
std::future<void> readConfigurationAhead();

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
