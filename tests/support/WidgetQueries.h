#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QWidget>

#include <functional>

// Small helpers for widget tests that drive the program's windows through Qt.

inline QWidget* FindVisibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

template <typename T>
T* FindControl(const QString& windowName, const QString& controlName)
{
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == windowName)
            window = widget;
    }
    return window ? window->findChild<T*>(controlName) : nullptr;
}

// Processes events until the condition holds or the deadline passes; usable inside nested loops.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline QMessageBox* WaitForMessageBox(int milliseconds = 5000)
{
    QMessageBox* box = nullptr;
    WaitUntil([&] {
        box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box != nullptr && box->isVisible();
    }, milliseconds);
    return box;
}
