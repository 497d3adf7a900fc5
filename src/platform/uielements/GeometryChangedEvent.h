#pragma once

#include "platform/engine/Rect.h"

namespace Zenvar::UIElements
{

class VisualElement;

// Sent after a layout pass to every element whose rectangle changed.
struct GeometryChangedEvent
{
    VisualElement* target = nullptr;
    Engine::Rect oldRect;
    Engine::Rect newRect;
    int layoutPass = 0;
};

} // namespace Zenvar::UIElements
