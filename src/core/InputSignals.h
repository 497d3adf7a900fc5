#pragma once

#include "core/Signal.h"

namespace Zenvar
{

// Raised by the input manager when the input action of the same name is performed.
struct ChatHistoryFirstButton : ISignal
{
};
struct ChatHistoryLastButton : ISignal
{
};
struct ChatHistoryPageUpButton : ISignal
{
};
struct ChatHistoryPageDownButton : ISignal
{
};
struct BeginChatButton : ISignal
{
};
struct ChatHistoryCloseButton : ISignal
{
};
struct AvatarCenterCamera : ISignal
{
};
struct EditorDelete : ISignal
{
};
struct EditorForward : ISignal
{
};
struct EditorBackward : ISignal
{
};
struct EditorRight : ISignal
{
};
struct EditorLeft : ISignal
{
};
struct EditorUp : ISignal
{
};
struct EditorDown : ISignal
{
};
struct EditorRotate : ISignal
{
};
struct EditorFrame : ISignal
{
};

} // namespace Zenvar
