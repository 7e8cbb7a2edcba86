/*
 * Validates a WindowDefinition in three passes: first the window's name and size, then each
 * control's name, slider range and sizes, then every tab-order entry against the controls. It
 * returns false at the first failure.
 */
#include "platform/window/DefinitionCheck.h"

#include "platform/window/WindowDefinition.h"

#include <algorithm>
#include <set>
#include <string>

namespace {
// Only controls of these four kinds may appear in the tab order.
bool TakesFocus(ControlKind kind)
{
    return kind == ControlKind::EditBox || kind == ControlKind::Button || kind == ControlKind::ComboBox
        || kind == ControlKind::SliderBar;
}

bool IsSound(const SliderRange& range)
{
    // Equal minimum and maximum pass, as does a tick interval of 0.
    return range.minimum <= range.maximum && range.lineStep > 0 && range.pageStep > 0
        && range.tickInterval >= 0;
}
}

bool IsBuildable(const WindowDefinition& definition)
{
    if (definition.name.empty() || definition.width <= 0 || definition.height <= 0)
        return false;

    std::set<std::string, std::less<>> names;
    for (const ControlDefinition& control : definition.controls) {
        // insert reports false for a name already seen, so a duplicate fails.
        if (control.name.empty() || !names.insert(control.name).second)
            return false;
        if (control.kind == ControlKind::SliderBar && !IsSound(control.slider))
            return false;
        // A zero width, height or font height is accepted.
        if (control.place.width < 0 || control.place.height < 0 || control.fontPixelHeight < 0)
            return false;
    }

    std::set<std::string, std::less<>> ordered;
    for (const std::string& name : definition.tabOrder) {
        const auto control = std::find_if(definition.controls.begin(), definition.controls.end(),
            [&name](const ControlDefinition& c) { return c.name == name; });
        // A name listed twice fails; the tab order need not list every focusable control.
        if (control == definition.controls.end() || !TakesFocus(control->kind)
            || !ordered.insert(name).second)
            return false;
    }
    return true;
}
