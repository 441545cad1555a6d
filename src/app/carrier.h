// The carrier a byte limit was chosen for: none, a figure of the user's own, or a carrier by name.
#pragma once

#include <QString>

class Carrier {
public:
    enum class Kind {
        NoLimit, // input is not limited
        Custom,  // the user's own figure
        Named,   // a carrier's name: a preset of the environment dialog, or one typed into the file
    };

    // A carrier with an empty name, as an empty line of the file reads: its limit applies.
    Carrier() = default;

    static Carrier noLimit() { return Carrier(Kind::NoLimit, QString()); }
    static Carrier custom() { return Carrier(Kind::Custom, QString()); }
    // name is none of the file's own words for the other kinds (see fromText).
    static Carrier named(QString name);

    // The settings file's form: exactly "NoLimit" or "Option", in that letter case, are the other
    // kinds; any other text, empty or hand-edited, is a carrier's name.
    static Carrier fromText(QString text);
    QString text() const;

    Kind kind() const { return kind_; }
    // Empty unless the kind is Named.
    const QString& name() const { return name_; }
    bool limitsInput() const { return kind_ != Kind::NoLimit; }

    friend bool operator==(const Carrier&, const Carrier&) = default;

private:
    Carrier(Kind kind, QString name)
        : kind_(kind)
        , name_(std::move(name)) {}

    Kind kind_ = Kind::Named;
    QString name_;
};
