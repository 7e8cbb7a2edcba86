#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QRect>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <functional>

// Small helpers for widget tests that drive the program's windows through Qt.

// Where the slider draws its thumb, as its style computes it: where a drag starts and a click
// beside it pages.
inline QRect SliderThumbRect(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

inline QWidget* FindVisibleTopLevel(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

template <typename T> T* FindControl(const QString& windowName, const QString& controlName)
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
    WaitUntil(
        [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr && box->isVisible();
        },
        milliseconds);
    return box;
}
