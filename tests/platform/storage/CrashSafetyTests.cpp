#include "TempDirectory.h"

#include "platform/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Zenvar::Storage;

namespace
{

constexpr const char* ChildEnv = "ZENVAR_STORE_CRASH_CHILD";
constexpr int AckFd = 3;

std::string ValueOf(int i)
{
    return "value-" + std::to_string(i) + std::string((i * 7919) % 3000, 'a' + i % 26);
}

// Run only as the child of the crash test: writes until it is killed, and acknowledges
// each write on the pipe only once the store says it is durable.
TEST(StoreCrashChild, WriteUntilKilled)
{
    const char* file = std::getenv(ChildEnv);
    if (!file)
        GTEST_SKIP() << "runs only as the child of the crash-safety test";
    auto store = KeyValueStore::Open(file);
    for (int i = 0;; ++i)
    {
        store->SetString("k" + std::to_string(i), ValueOf(i));
        store->SetInt("counter", i).Result();
        std::string ack = std::to_string(i) + "\n";
        if (::write(AckFd, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size()))
            std::_Exit(2);
    }
}

TEST(KeyValueStoreCrash, EveryAcknowledgedWriteSurvivesAKill)
{
    TempDirectory dir;
    auto file = dir.Path() / "prefs.db";

    // Both ends above the child's acknowledgement descriptor and closed on exec, so
    // that only the dup2 below reaches the child.
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    int fds[2] = {::fcntl(pipeFds[0], F_DUPFD_CLOEXEC, 10), ::fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10)};
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], AckFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(ChildEnv) + "=" + file.string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=StoreCrashChild.WriteUntilKilled";
    char* argv[] = {exe.data(), filter.data(), nullptr};

    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);

    // Kill the child in the middle of its stream, then collect what it acknowledged
    // before it died.
    int lastAck = -1;
    std::string pending;
    bool killed = false;
    char buffer[4096];
    for (;;)
    {
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(n));
        size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos)
        {
            lastAck = std::stoi(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        if (!killed && lastAck >= 300)
        {
            ::kill(pid, SIGKILL);
            killed = true;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(killed) << "the child stopped on its own after " << lastAck << " writes";
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = KeyValueStore::Open(file);
    for (int i = 0; i <= lastAck; ++i)
        ASSERT_EQ(store->GetString("k" + std::to_string(i)), ValueOf(i)) << "acknowledged write " << i;
    EXPECT_GE(store->GetInt("counter", -1), lastAck);
    // A write in flight at the kill is either whole or absent, never torn.
    for (int i = lastAck + 1; i < lastAck + 100; ++i)
    {
        auto key = "k" + std::to_string(i);
        if (store->HasKey(key))
        {
            EXPECT_EQ(store->GetString(key), ValueOf(i));
        }
    }
}

} // namespace
