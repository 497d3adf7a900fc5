#pragma once

#include "core/HashBuilder.h"
#include "core/ObjectId.h"

namespace Zenvar
{

struct ObjectIdExtensions
{
    // Feeds the id's three parts as little-endian ints (not its big-endian byte form).
    static HashBuilder& AddObjectId(HashBuilder& builder, const ObjectId& id)
    {
        id.AppendHash(builder);
        return builder;
    }
};

} // namespace Zenvar
