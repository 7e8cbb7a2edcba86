#pragma once

#include <QProxyStyle>

// Whatever the desktop's style does, a left click beside a slider's thumb moves it by a page and
// never jumps to the click.
class SliderClickStyle final : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override;
};
