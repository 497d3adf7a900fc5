/*
 * Passes the object on to the IUndo module, looked up on each call.
 */
#include "core/UndoCommand.h"

#include "core/IUndo.h"
#include "core/Module.h"

namespace Zenvar::Design
{

void UndoCommand::Save(Engine::GameObject& object)
{
    Module<>::Get<IUndo>().Save(object);
}

} // namespace Zenvar::Design
