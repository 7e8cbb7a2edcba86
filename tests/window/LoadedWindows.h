#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// The program window of the given name that is currently shown, or null.
inline QWidget* ShownWindow(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// A control of a shown window, by its name.
template <typename Widget> Widget* ShownControl(const QString& window, const QString& name)
{
    QWidget* shown = ShownWindow(window);
    return shown ? shown->findChild<Widget*>(name) : nullptr;
}
