// The client program: starts the runtime as the application root does, loads the
// configured modules, runs the engine loop and shuts everything down in reverse.

#include "LocalizationWiring.h"
#include "Modules.h"
#include "GraphicsWiring.h"
#include "SignIn.h"

#include "assets/AppFolders.h"
#include "assets/ArchiveBundle.h"
#include "assets/AssetStats.h"
#include "assets/world/Tag.h"
#include "assets/world/WorldBundle.h"

#include "core/Async.h"
#include "localization/LocalizationDatabaseLoader.h"
#include "localization/LocalizationManager.h"
#include "session/BuildManifest.h"
#include "session/CoreModule.h"
#include "session/DeviceConfiguration.h"
#include "session/UIApplication.h"
#include "core/AsyncStats.h"
#include "core/CoreSignals.h"
#include "core/CrashManager.h"
#include "core/GameStats.h"
#include "core/ModuleLoader.h"
#include "core/Runtime.h"
#include "platform/engine/Debug.h"
#include "platform/engine/EngineLoop.h"
#include "platform/engine/Time.h"
#include "platform/tasks/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace Zenvar;

namespace
{

struct Options
{
    bool headless = false;
    int frames = 120;
    // Where the last frame is saved as a PNG (none: not saved).
    std::string screenshot;
    std::string resources = ZENVAR_RESOURCES_DIR;
    // Sign-in: the environments file (default: the configured one), the one to use,
    // and a name to sign in with (its password from ZENVAR_PASSWORD) instead of the
    // stored login.
    std::string environments;
    std::string environment;
    std::string login;
};

App::SignInOptions s_signIn;

void Usage()
{
    std::fprintf(stderr, "usage: zenvar [--headless] [--frames N] [--screenshot FILE] [--resources DIR]\n"
                         "              [--environments FILE]"
                         "              [--environment NAME] [--login NAME]\n");
}

bool Parse(int argc, char** argv, Options& options)
{
    if (const char* env = std::getenv("ZENVAR_RESOURCES"))
        options.resources = env;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--headless")
            options.headless = true;
        else if (arg == "--frames" && i + 1 < argc)
        {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (!end || *end || n < 1 || n > 10'000'000)
                return false;
            options.frames = static_cast<int>(n);
        }
        else if (arg == "--resources" && i + 1 < argc)
            options.resources = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
        else if (arg == "--environments" && i + 1 < argc)
            options.environments = argv[++i];
        else if (arg == "--environment" && i + 1 < argc)
            options.environment = argv[++i];
        else if (arg == "--login" && i + 1 < argc)
            options.login = argv[++i];
        else
            return false;
    }
    return true;
}

Task<> LoadModules(AsyncContext ctx, ModuleLoader* loader)
{
    co_await loader->LoadModulesAsync(ctx);
    Signal<>::Dispatch(ModulesLoaded{});
    // Bundle loaders are tried last-registered first: archives, then world bundles.
    VirtualWorld::WorldBundle::RegisterLoader();
    Assets::ArchiveBundle::RegisterLoader();
    Engine::Debug::Log("Zenvar: " + std::to_string(loader->GetAllModules().size()) + " module(s) loaded");
    auto signIn = App::SignInAsync(ctx, s_signIn);
    co_await signIn;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options))
    {
        Usage();
        return 2;
    }
    // Device facts and the build manifest are configuration shipped with the app.
    DeviceConfiguration::SetCurrent(DeviceConfiguration::Load(options.resources + "/config/device.json"));
    BuildManifest::SetManifestFile(options.resources + "/config/TeamCityBuildManifest.json");
    UIApplication::SetBuildId(BuildManifest::BuildId());

    Runtime runtime;
    Assets::AssetStats::Reset();
    AppFolders::LoadConfiguration(options.resources + "/config/folders.json");
    // The string tables are needed before any module loads.
    Localization::LocalizationManager::SetDatabase(
        Localization::LocalizationDatabaseLoader::LoadDirectory(options.resources + "/localization"));

    App::WireLocalization();
    CoreModule::SetLocaleProvider([] {
        return CoreModule::Locale{Localization::LocalizationManager::LocalLanguageCode(),
                                  Localization::LocalizationManager::LocalCountryCode()};
    });
    App::ConfigureSession(options.environments.empty() ? options.resources + "/config/environments.json"
                                                       : options.environments,
                          options.environment);
    s_signIn.Username = options.login;
    if (const char* password = std::getenv("ZENVAR_PASSWORD"))
        s_signIn.Password = password;

    // The phone panel's size, in a window or headless; the same frames either way.
    try
    {
        App::StartGraphics(options.headless, 390, 844);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zenvar: no graphics device: %s\n", e.what());
        return 2;
    }

    App::RegisterModules();
    VirtualWorld::Tag::RegisterAssetClass();
    auto root = ModuleFactory::LoadTreeFile(options.resources + "/config/modules.json");
    auto load = Async::Run([loader = root.get()](const AsyncContext& ctx) { return LoadModules(ctx, loader); });

    // Frames are paced at 60 per second on the real clock.
    constexpr auto frameTime = std::chrono::microseconds(16'667);
    auto next = std::chrono::steady_clock::now();
    for (int frame = 0; frame < options.frames; ++frame)
    {
        Engine::EngineLoop::Step();
        next += frameTime;
        std::this_thread::sleep_until(next);
    }
    Engine::Debug::Log("Zenvar: ran " + std::to_string(Engine::Time::FrameCount()) + " frames");
    if (!options.screenshot.empty())
        App::SaveScreenshot(options.screenshot);
    App::StopGraphics();
    App::ReportSession();

    AsyncContext::Cancel(load);
    root->UnloadModules();
    Signal<>::Dispatch(ModulesUnloaded{});
    App::UnwireLocalization();
    Engine::Debug::Log("Zenvar: stopped");
    return 0;
}
