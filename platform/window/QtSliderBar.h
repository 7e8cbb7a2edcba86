#pragma once

#include "platform/window/SliderBar.h"
#include "platform/window/WindowDefinition.h"

#include <QSlider>

#include <functional>

// A horizontal slider with tick marks above. PositionChanged runs at every step the user takes:
// each step of a drag and once more when it ends, each arrow, PageUp, PageDown, Home or End key
// and each click beside the thumb, also when the position stays where it was. GetPosition then
// already gives the new position. SetPosition raises nothing. The click style must outlive the
// slider.
class QtSliderBar final : public QSlider, public SliderBar {
    Q_OBJECT

public:
    QtSliderBar(
        const SliderRange& range, std::function<void()> positionChanged, QStyle* clickStyle, QWidget* parent);

    int GetPosition() const override;
    void SetPosition(int position) override;

private:
    void RaisePositionChanged();

    std::function<void()> positionChanged_;
};
