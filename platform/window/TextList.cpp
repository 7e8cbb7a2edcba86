/*
 * Maps the list's 1-based index to the vector's 0-based one after checking both ends.
 */
#include "platform/window/TextList.h"

#include "platform/window/FatalError.h"

const Text& TextList::At(int index) const
{
    if (index < 1)
        FatalError("数组成员引用下标必须大于等于1", 4);
    if (index > Size())
        FatalError("数组成员引用下标超出定义范围", 1);
    return elements_[static_cast<size_t>(index - 1)];
}
