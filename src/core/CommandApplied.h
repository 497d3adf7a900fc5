#pragma once

#include "core/Signal.h"

#include <memory>

namespace Zenvar::Design
{
class UndoCommand;
}

namespace Zenvar::Design::Signals
{

// Raised after every application of an undo command (do, undo and redo).
struct CommandApplied : ISignal
{
    std::shared_ptr<UndoCommand> Command;
};

} // namespace Zenvar::Design::Signals
