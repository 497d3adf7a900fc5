#pragma once

#include "core/Signal.h"

namespace Zenvar::Serialization
{

class SerializedProperty;

// A property was just applied to its target.
struct SerializedPropertyChanged : ISignal
{
    SerializedProperty* Property = nullptr;
};

} // namespace Zenvar::Serialization
