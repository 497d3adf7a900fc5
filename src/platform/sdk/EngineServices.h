#pragma once

#include "platform/tasks/Task.h"

#include <exception>

namespace Zenvar::Sdk
{

// The engine's online-services SDK. The desktop has no such services: initialising
// finds them absent. Tests can make initialisation fail to drive their callers.
class EngineServices
{
public:
    enum class ServicesState
    {
        Uninitialized,
        Absent,
        Initialized,
        Failed,
    };

    EngineServices() = delete;

    // Completes once the services are known; fails with the driven failure, if any.
    static Task<> InitializeAsync();
    static ServicesState State();
    static bool IsAvailable() { return State() == ServicesState::Initialized; }
    static int InitializeCount();

    // Tests: later initialisations fail with `failure` (none: the desktop's own answer).
    static void SetInitializationFailure(std::exception_ptr failure);
    // Tests: back to uninitialised, with no driven failure.
    static void Reset();
};

} // namespace Zenvar::Sdk
