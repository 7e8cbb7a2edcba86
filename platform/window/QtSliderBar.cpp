#include "platform/window/QtSliderBar.h"

#include <QSignalBlocker>

QtSliderBar::QtSliderBar(
    const SliderRange& range, std::function<void()> positionChanged, QStyle* clickStyle, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , positionChanged_(std::move(positionChanged))
{
    if (clickStyle)
        setStyle(clickStyle);
    setRange(range.minimum, range.maximum);
    setSingleStep(range.lineStep);
    setPageStep(range.pageStep);
    setTickInterval(range.tickInterval);
    setTickPosition(range.tickInterval > 0 ? QSlider::TicksAbove : QSlider::NoTicks);
    setValue(range.minimum);

    // Every key, click and drag step of the user is an action, reported also when it does not
    // move the slider; the end of a drag is not, so it is reported separately.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { RaisePositionChanged(); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { RaisePositionChanged(); });
}

// An action is reported after the slider position has moved and before the value follows it;
// the position is the one the user sees.
int QtSliderBar::GetPosition() const
{
    return sliderPosition();
}

void QtSliderBar::SetPosition(int position)
{
    const QSignalBlocker blocker(this);
    setValue(position);
}

void QtSliderBar::RaisePositionChanged()
{
    if (auto handler = positionChanged_)
        handler();
}
