#pragma once

class SliderBar {
public:
    virtual ~SliderBar() = default;

    virtual int GetPosition() const = 0;
    // Clamped into the slider's range; raises no event.
    virtual void SetPosition(int position) = 0;
};
