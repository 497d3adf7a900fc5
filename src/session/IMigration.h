#pragma once

namespace Zenvar
{

// A one-time copy of state left by an earlier application, run at start while due.
class IMigration
{
public:
    virtual ~IMigration() = default;
    // The migration is still due.
    virtual bool IsAvailable() = 0;
    virtual void Run() = 0;
};

} // namespace Zenvar
