/*
 * Every 5 ms this polls for the active modal widget. Once that widget is visible, is not the last
 * one acted on and matches the next step, the step is used up and its action is queued on the
 * widget.
 */
#include "ModalAnswerer.h"

#include <QApplication>

ModalAnswerer::ModalAnswerer()
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
    timer_.start();
}

void ModalAnswerer::Poll()
{
    if (Done())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == lastActedOn_ || !steps_[next_].matches(modal))
        return;
    lastActedOn_ = modal;
    const Step& step = steps_[next_++];
    QTimer::singleShot(0, modal, [act = step.act, target = QPointer<QWidget>(modal)] {
        if (target)
            act(target);
    });
}
