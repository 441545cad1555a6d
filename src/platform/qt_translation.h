// Qt's own texts (context menus, standard buttons) in Japanese.
#pragma once

namespace qttranslation {

// Installs Qt's Japanese translation, whatever the locale: the whole interface is Japanese.
// Returns false when the translation is not installed on this system (Qt's texts stay English).
bool install();

} // namespace qttranslation
