/*
 * Overrides two slider hints so that no mouse button jumps the thumb and the left one pages it;
 * every other hint goes to the base style.
 */
#include "platform/window/SliderClickStyle.h"

int SliderClickStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    if (hint == SH_Slider_AbsoluteSetButtons)
        return Qt::NoButton;
    if (hint == SH_Slider_PageSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
