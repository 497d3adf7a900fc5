/*
 * Collects named timings and counts in one process-wide table and prints them as text, largest
 * maximum first. A Timer records its elapsed ticks when disposed and SetCount records plain
 * numbers; both go through Record, which updates the entry for the id. Access to the table is
 * under its mutex.
 */
#include "core/Profiler.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace Zenvar
{

namespace
{
struct Table
{
    std::mutex mutex;
    // Insertion order is kept: equal maximums keep the table's order in a report.
    std::vector<std::pair<std::string, Profiler::Timings>> entries;

    // The caller must hold the mutex and not keep the reference after releasing it, since adding
    // or erasing entries can move them. Min starts at the largest value so that the first recorded
    // one replaces it.
    Profiler::Timings& Entry(const std::string& id)
    {
        for (auto& e : entries)
            if (e.first == id)
                return e.second;
        Profiler::Timings fresh;
        fresh.Min = std::numeric_limits<int64_t>::max();
        entries.emplace_back(id, fresh);
        return entries.back().second;
    }
};

Table& T()
{
    static Table t;
    return t;
}

void Record(const std::string& id, int64_t value, bool isCount)
{
    auto& t = T();
    std::lock_guard lock(t.mutex);
    auto& e = t.Entry(id);
    e.Total += value;
    e.Count += 1;
    e.Min = std::min(e.Min, value);
    e.Max = std::max(e.Max, value);
    // Once an id has been given a count it stays a count in reports until cleared.
    if (isCount)
        e.IsCount = true;
}

constexpr double TicksPerSecond = 10'000'000.0;
} // namespace

void Profiler::Timer::Dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    // The watch must be stopped before recording and reset only afterwards, because Stop reads the
    // elapsed time from this timer.
    _sw.Stop();
    Profiler::Stop(*this);
    _sw.Reset();
}

void Profiler::Stop(const Timer& timer) { Record(timer.Id(), timer.Elapsed(), false); }

void Profiler::SetCount(const std::string& id, int count) { Record(id, count, true); }

void Profiler::Clear(const std::string& id)
{
    auto& t = T();
    std::lock_guard lock(t.mutex);
    t.entries.erase(std::remove_if(t.entries.begin(), t.entries.end(), [&](auto& e) { return e.first == id; }),
                    t.entries.end());
}

void Profiler::ClearAll()
{
    auto& t = T();
    std::lock_guard lock(t.mutex);
    t.entries.clear();
}

std::string Profiler::Report(const std::string& title)
{
    // Sorting and formatting work on a copy, so other threads can record meanwhile.
    std::vector<std::pair<std::string, Timings>> snapshot;
    {
        auto& t = T();
        std::lock_guard lock(t.mutex);
        snapshot = t.entries;
    }
    if (snapshot.empty())
        return "";
    std::stable_sort(snapshot.begin(), snapshot.end(),
                     [](const auto& a, const auto& b) { return a.second.Max > b.second.Max; });
    std::string out;
    if (!title.empty())
        out += title + "\n";
    for (auto& [id, e] : snapshot)
    {
        if (e.IsCount)
            out += fmt::format("{}: total={}  avg={:.3f}  min:{}  max:{}\n", id, e.Total,
                               static_cast<double>(e.Total) / e.Count, e.Min, e.Max);
        else if (e.Count == 1)
            out += fmt::format("{}: total={:.3f}s\n", id, e.Total / TicksPerSecond);
        else
        {
            // Times are held in ticks: 25,000,000 prints as 2.500s.
            double total = e.Total / TicksPerSecond;
            out += fmt::format("{}: total={:.3f}s  avg={:.3f}  count={}  min={:.3f}  max={:.3f}\n", id, total,
                               total / e.Count, e.Count, e.Min / TicksPerSecond, e.Max / TicksPerSecond);
        }
    }
    return out;
}

} // namespace Zenvar
