/*
 * Chooses the UI font family from the toolkit's installed families and stores it, with the family
 * source and the chosen name sharing one mutex.
 */
#include "core/font_handler.h"

QStringList FontHandler::wanted_families() {
    return {QStringLiteral("나눔고딕"), QStringLiteral("Nanum Gothic"), QStringLiteral("나눔 고딕")};
}

void FontHandler::set_family_source(FamilySource source) {
    std::lock_guard lock(m_);
    source_ = std::move(source);
}

QString FontHandler::choose_family(const QStringList& installed) {
    QStringList names;
    for (const QString& f : installed)
        if (!f.startsWith(u'@')) names << f;
    // The preference order of wanted_families decides, not the order in the installed list.
    for (const QString& w : wanted_families())
        if (names.contains(w)) return w;
    // the toolkit falls back to its own default for a family it does not have
    return QStringLiteral("굴림");
}

void FontHandler::set_default_font() {
    // The source is copied under the lock and called without it; the list overload locks again,
    // and a non-recursive mutex held across the call would deadlock. With no source the list is
    // empty and the result is "굴림".
    FamilySource source;
    {
        std::lock_guard lock(m_);
        source = source_;
    }
    set_default_font(source ? source() : QStringList());
}

void FontHandler::set_default_font(const QStringList& installed) {
    const QString family = choose_family(installed);
    std::lock_guard lock(m_);
    default_font_ = family;
}

QString FontHandler::default_font() const {
    std::lock_guard lock(m_);
    return default_font_;
}

FontHandler& font_handler() {
    static auto& h = *new FontHandler();
    return h;
}
