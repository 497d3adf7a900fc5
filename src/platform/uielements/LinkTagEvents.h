#pragma once

#include "platform/uielements/EventBase.h"

#include <string>

namespace Zenvar::UIElements
{

// A pointer on a link of rich text: its id (the tag's value) and its text.
template <class T> class LinkTagEventBase : public PooledEvent<T>
{
public:
    std::string linkID;
    std::string linkText;
    void Reset()
    {
        linkID.clear();
        linkText.clear();
    }

protected:
    LinkTagEventBase() : PooledEvent<T>(true, true, true) {}
};

class PointerDownLinkTagEvent final : public LinkTagEventBase<PointerDownLinkTagEvent>
{
};
class PointerUpLinkTagEvent final : public LinkTagEventBase<PointerUpLinkTagEvent>
{
};
class PointerOverLinkTagEvent final : public LinkTagEventBase<PointerOverLinkTagEvent>
{
};
class PointerOutLinkTagEvent final : public LinkTagEventBase<PointerOutLinkTagEvent>
{
};

} // namespace Zenvar::UIElements
