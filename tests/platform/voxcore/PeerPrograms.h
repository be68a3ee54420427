// What the suites against outside programs share: a program started with an argument list (no
// shell), free loopback UDP ports, and waiting for a program to listen.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace voxtest {

// A program started with an argument list (no shell), its output in a file.
class Program
{
public:
    Program(const std::vector<std::string>& args, const std::string& output)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program()
    {
        if (pid_ > 0 && !done_) {
            ::kill(pid_, SIGTERM);
            wait(5000);
        }
    }
    // The exit status, or -1 when it has not ended within timeoutMs (it is then ended).
    int wait(int timeoutMs)
    {
        if (pid_ <= 0)
            return -1;
        for (int waited = 0; waited <= timeoutMs; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        done_ = true;
        return -1;
    }

private:
    pid_t pid_ = -1;
    bool done_ = false;
};

inline int run(const std::vector<std::string>& args, const std::string& output, int timeoutMs = 60000)
{
    Program p(args, output);
    return p.wait(timeoutMs);
}

inline std::string readText(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A free even UDP port on 127.0.0.1 whose odd neighbour is free too (RTP and RTCP).
inline uint16_t freeUdpPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(s);
        const uint16_t port = static_cast<uint16_t>(ntohs(a.sin_port) & ~1);
        bool free = true;
        for (uint16_t p : {port, static_cast<uint16_t>(port + 1)}) {
            int t = ::socket(AF_INET, SOCK_DGRAM, 0);
            a.sin_port = htons(p);
            free = free && ::bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(t);
        }
        if (free && port > 1024)
            return port;
    }
    return 0;
}

// True once something listens on the UDP port (read from /proc/net/udp).
inline bool waitForUdp(uint16_t port, int timeoutMs)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X", port);
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (readText("/proc/net/udp").find(std::string(hex) + " ") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace voxtest
