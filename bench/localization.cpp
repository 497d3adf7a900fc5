// Formatting a localized text on its hot path: the key resolved through the jump
// table of the shipped database and its text rendered with two parameters.

#include "localization/LocalizationDatabaseLoader.h"
#include "localization/LocalizationManager.h"
#include "localization/Strings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

using namespace Zenvar;
using namespace Zenvar::Localization;

namespace
{

// English, whatever the settings of this machine hold.
class English final : public ILanguageSetting
{
public:
    std::optional<std::string> Language() override { return "en"; }
};

// The shipped database, loaded in English by the localization module for the whole run.
class Loaded
{
public:
    Loaded()
    {
        auto dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "resources" / "localization";
        LocalizationManager::SetDatabase(LocalizationDatabaseLoader::LoadDirectory(dir.string()));
        LocalizationManager::SetLanguageSetting(std::make_shared<English>());
        _manager = std::make_shared<LocalizationManager>();
        _manager->BindAsync(AsyncContext{}).Result();
    }

private:
    std::shared_ptr<LocalizationManager> _manager;
};

void EnsureLoaded()
{
    static Loaded loaded;
}

// Two parameters that are already strings: a key lookup by index and one pass over the parts.
void BM_FormatWithTwoParameters(benchmark::State& state)
{
    EnsureLoaded();
    const LocalizedValue amount("3");
    const LocalizedValue name("Summer hat");
    for (auto _ : state)
        benchmark::DoNotOptimize(Strings::x_amount_name.Format(amount, name));
}
BENCHMARK(BM_FormatWithTwoParameters);

// The same text with its amount formatted in the current language's number format.
void BM_FormatWithANumberAndAName(benchmark::State& state)
{
    EnsureLoaded();
    for (auto _ : state)
        benchmark::DoNotOptimize(Strings::x_amount_name.Format(LocalizedValue(1234), "Summer hat"));
}
BENCHMARK(BM_FormatWithANumberAndAName);

// A plural text: the count chooses the form and is itself formatted as parameter 1.
void BM_FormatPluralWithTwoParameters(benchmark::State& state)
{
    EnsureLoaded();
    const LocalizedValue extra("x");
    double count = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(Strings::num_minutes_ago.FormatPlural(count, extra));
        count = count < 100 ? count + 1 : 0;
    }
}
BENCHMARK(BM_FormatPluralWithTwoParameters);

// A run-time key found by name, as view templates do.
void BM_TryGetStringByKey(benchmark::State& state)
{
    EnsureLoaded();
    LocalizationDatabase* db = LocalizationManager::Database();
    LocalizedString result;
    for (auto _ : state)
        benchmark::DoNotOptimize(db->TryGetString("num_minutes_ago", result, false));
}
BENCHMARK(BM_TryGetStringByKey);

} // namespace

BENCHMARK_MAIN();
