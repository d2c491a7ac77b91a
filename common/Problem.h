#pragma once

#include <QString>

namespace wdx {

// What a service reports when a check fails; the screen shows it and moves the focus.
struct Problem {
    enum class Icon { Information, Warning, Critical, Question };
    QString text;
    QString title;
    Icon icon = Icon::Critical;
    QString field; // objectName of the field to focus, or empty

    static Problem critical(QString text, QString title, QString field = {})
    {
        return {std::move(text), std::move(title), Icon::Critical, std::move(field)};
    }
    static Problem warning(QString text, QString title, QString field = {})
    {
        return {std::move(text), std::move(title), Icon::Warning, std::move(field)};
    }
    // A command run without its right (the buttons are disabled too, but shortcuts and other
    // workstations' menus are not to be trusted).
    static Problem permissionDenied()
    {
        return critical(QStringLiteral("Permission not granted."), QStringLiteral("User Rights"));
    }
    static Problem information(QString text, QString title, QString field = {})
    {
        return {std::move(text), std::move(title), Icon::Information, std::move(field)};
    }
};

} // namespace wdx
