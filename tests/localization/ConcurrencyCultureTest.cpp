#include "localization/Culture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Zenvar;
using namespace Zenvar::Localization;

namespace
{

void FormatMany(int thread, std::atomic<int>& wrong)
{
    const DateTime date(2024, 3, 5);
    for (int i = 0; i < 200; ++i)
    {
        std::optional<Culture> de = Culture::CreateSpecificCulture(thread % 2 ? "de" : "de-DE");
        if (!de)
        {
            ++wrong;
            continue;
        }
        const char* number = i % 3 == 0 ? "1.235" : i % 3 == 1 ? "1.234,5" : "1.234,50";
        if (de->FormatNumber(1234.5, i % 3) != number)
            ++wrong;
        if (de->FormatDate(date, i % 2 ? "dd MMM" : "MMMM yyyy") != (i % 2 ? "05 März" : "März 2024"))
            ++wrong;
    }
}

// Cultures are shared handles with lazily built formatters: threads that format with
// one culture at once (and make new cultures) all get the right texts.
TEST(ConcurrencyCulture, FormattingFromSeveralThreadsAtOnce)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(FormatMany, t, std::ref(wrong));
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
