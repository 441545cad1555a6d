// The carrier's settings-file form.
#include "app/carrier.h"

namespace {

constexpr QStringView noLimitText = u"NoLimit";
constexpr QStringView customText = u"Option";

} // namespace

Carrier Carrier::named(QString name) {
    // A carrier named "Option" would be written by text() as that word and read back by fromText()
    // as Custom, losing its name.
    Q_ASSERT(name != noLimitText && name != customText);
    return Carrier(Kind::Named, std::move(name));
}

Carrier Carrier::fromText(QString text) {
    if (text == noLimitText) return noLimit();
    if (text == customText) return custom();
    return Carrier(Kind::Named, std::move(text));
}

QString Carrier::text() const {
    switch (kind_) {
    case Kind::NoLimit:
        return noLimitText.toString();
    case Kind::Custom:
        return customText.toString();
    case Kind::Named:
        break;
    }
    // An empty name gives an empty line, which fromText() turns back into a default Carrier.
    return name_;
}
