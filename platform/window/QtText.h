#pragma once

#include "platform/Text.h"

#include <QString>

// The program's texts are UTF-8; Qt's are UTF-16. These are the only two crossings.
inline QString ToQString(const Text& text)
{
    return QString::fromStdString(text);
}

inline Text ToText(const QString& text)
{
    return text.toStdString();
}
