#pragma once

#include "platform/tasks/Clock.h"

#include <cstdint>
#include <string>

namespace Zenvar
{

// A table of named stopwatch sections and counts, reported as text for the log.
class Profiler
{
public:
    struct Timings
    {
        int64_t Total = 0;
        int64_t Min = 0;
        int64_t Max = 0;
        int32_t Count = 0;
        bool IsCount = false;
    };

    // Disposing a timer records it once; later disposals do nothing.
    class Timer
    {
    public:
        explicit Timer(std::string id) : _sw(Stopwatch::StartNew()), _id(std::move(id)) {}
        ~Timer() { Dispose(); }
        Timer(Timer&& other) noexcept : _sw(other._sw), _disposed(other._disposed), _id(std::move(other._id))
        {
            other._disposed = true;
        }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;
        Timer& operator=(Timer&&) = delete;

        const std::string& Id() const { return _id; }
        // Stopwatch ticks of 100 ns.
        int64_t Elapsed() const { return _sw.ElapsedTicks(); }
        void Dispose();

    private:
        Stopwatch _sw;
        bool _disposed = false;
        std::string _id;
    };

    static Timer Start(const std::string& id) { return Timer(id); }
    static void Stop(const Timer& timer);
    static void SetCount(const std::string& id, int count);
    static void Clear(const std::string& id);
    static void ClearAll();
    static std::string Report(const std::string& title);
};

} // namespace Zenvar
