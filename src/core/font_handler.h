// The UI font family every window uses: the first installed of the Nanum Gothic names,
// else "굴림". One instance, `font_handler()`, shared by the whole program.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>

class FontHandler {
public:
    // The families the toolkit reports as installed. The window layer installs the real
    // source at start (appearance_widget.h); without one the list is empty.
    using FamilySource = std::function<QStringList()>;
    void set_family_source(FamilySource source);

    // Chooses the family from the installed list and stores it in default_font.
    void set_default_font();
    // The same from a given list (names beginning with "@" are left out).
    void set_default_font(const QStringList& installed);

    // Empty until the first choice.
    QString default_font() const;

    static QString choose_family(const QStringList& installed);
    // The names looked for, in order of preference.
    static QStringList wanted_families();

private:
    mutable std::mutex m_;
    FamilySource source_;
    QString default_font_;
};

FontHandler& font_handler();
