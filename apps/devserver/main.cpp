// The local server: the client's HTTP API and socket protocol on 127.0.0.1, for
// the end-to-end tests and the run script. It stops by itself after its time limit.

#include "DevServer.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace
{

std::atomic<bool> s_stopRequested{false};

// Sets the flag and leaves the shutdown to the loop in main, since little else may be done inside
// a signal handler.
void OnSignal(int)
{
    s_stopRequested = true;
}

void Usage()
{
    std::fprintf(stderr,
                 "usage: zenvar-devserver --data DIR [--port N] [--port-file FILE] [--time-limit SECONDS]\n"
                 "                        [--keep-alive MILLISECONDS] [--account NAME:PASSWORD]...\n");
}

// The number must reach the end of the text and lie within min and max: "80x" stops at the x and
// is refused. A value too large for long is clamped by strtol and then fails the callers' upper
// limits.
bool ParseNumber(const char* text, long min, long max, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end && !*end && value >= min && value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    Zenvar::Dev::DevServerOptions options;
    long timeLimit = 300;
    std::string portFile;
    std::vector<std::pair<std::string, std::string>> accounts;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long number = 0;
        // An option that lacks its value, or whose number is refused, matches no later branch
        // either and ends in the usage text with exit code 2.
        if (arg == "--data" && hasValue)
            options.DataFolder = argv[++i];
        else if (arg == "--port" && hasValue && ParseNumber(argv[++i], 0, 65535, number))
            options.Port = static_cast<uint16_t>(number);
        else if (arg == "--port-file" && hasValue)
            portFile = argv[++i];
        else if (arg == "--time-limit" && hasValue && ParseNumber(argv[++i], 1, 86400, number))
            timeLimit = number;
        else if (arg == "--keep-alive" && hasValue && ParseNumber(argv[++i], 0, 60000, number))
            options.KeepAliveInterval = std::chrono::milliseconds(number);
        else if (arg == "--account" && hasValue)
        {
            const std::string value = argv[++i];
            // Split at the first colon, so a password may hold colons itself: "bob:a:b" gives the
            // name "bob" and the password "a:b". An empty name is refused.
            const auto colon = value.find(':');
            if (colon == std::string::npos || colon == 0)
            {
                Usage();
                return 2;
            }
            accounts.emplace_back(value.substr(0, colon), value.substr(colon + 1));
        }
        else
        {
            Usage();
            return 2;
        }
    }
    if (options.DataFolder.empty())
    {
        Usage();
        return 2;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try
    {
        Zenvar::Dev::DevServer server(options);
        // The accounts are made before Start, so that they exist when the server begins its work.
        for (const auto& [name, password] : accounts)
            server.Accounts().Ensure(name, password);
        server.Start();
        if (!portFile.empty())
        {
            // Written under another name and then renamed, so that a script waiting for the port
            // file does not find it half written. The unnamed stream is closed at the end of its
            // statement, before the rename.
            const auto temporary = portFile + ".tmp";
            std::ofstream(temporary) << server.Port() << "\n";
            std::rename(temporary.c_str(), portFile.c_str());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimit);
        // The stop flag and the deadline are looked at between slices of 100 ms. The steady clock
        // keeps the limit independent of changes to the system time.
        while (!s_stopRequested && std::chrono::steady_clock::now() < deadline)
            server.RunFor(std::chrono::milliseconds(100));
        server.Stop();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
