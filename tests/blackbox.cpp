// SPDX-License-Identifier: MIT
#include "blackbox.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;  // POSIX declares it, but in no header

namespace blackbox {
namespace {

// Input and output go through anonymous temporary files rather than pipes,
// so no amount of unread input or unread output can stall either side.
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File temporary()
{
    File f(std::tmpfile(), &std::fclose);
    if (!f) {
        throw std::runtime_error("tmpfile: " + std::string(std::strerror(errno)));
    }
    return f;
}

std::string contents(std::FILE* f)
{
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        s.append(buf, n);
    }
    if (std::ferror(f) != 0) {
        throw std::runtime_error("cannot read back what the program wrote");
    }
    return s;
}

void check(int error, const char* what)
{
    if (error != 0) {
        throw std::runtime_error(std::string(what) + ": " + std::strerror(error));
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define BLACKBOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLACKBOX_ASAN 1
#endif
#endif

// The programs start with this process's environment. Under
// AddressSanitizer it turns off leak detection, as that does not work under
// strace and the programs allocate nothing, and the check that the
// sanitizer's runtime loads first, which stdbuf's preloaded library fails.
void prepareEnvironment()
{
#ifdef BLACKBOX_ASAN
    const std::string extra = "detect_leaks=0:verify_asan_link_order=0";
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string given = options != nullptr ? options : "";
    if (given.find(extra) == std::string::npos) {
        const std::string all = given.empty() ? extra : given + ":" + extra;
        check(setenv("ASAN_OPTIONS", all.c_str(), 1) == 0 ? 0 : errno, "setenv");
    }
#endif
}

std::vector<char*> pointers(std::vector<std::string>& words)
{
    std::vector<char*> p;
    p.reserve(words.size() + 1);
    for (std::string& w : words) {
        p.push_back(w.data());
    }
    p.push_back(nullptr);
    return p;
}

// If asked to, ignores SIGPIPE in this process while the object lives, so
// that a program started meanwhile inherits that: an ignored signal stays
// ignored across exec, and posix_spawn can only reset one to its default.
class SigpipeIgnored {
public:
    explicit SigpipeIgnored(bool ignore) : active_(ignore)
    {
        if (active_) {
            struct sigaction ign {};
            ign.sa_handler = SIG_IGN;
            check(sigaction(SIGPIPE, &ign, &saved_) == 0 ? 0 : errno, "sigaction");
        }
    }
    ~SigpipeIgnored()
    {
        if (active_) {
            (void)sigaction(SIGPIPE, &saved_, nullptr);
        }
    }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

private:
    bool active_;
    struct sigaction saved_ {};
};

// Waits for the child to end, or kills it once ten seconds have passed.
int waitFor(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto pause = std::chrono::microseconds(50);
    int wstatus = 0;
    pid_t done = 0;
    while ((done = waitpid(pid, &wstatus, WNOHANG)) != pid) {
        if (done < 0 && errno != EINTR) {
            check(errno, "waitpid");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            (void)kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
    return wstatus;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Result run(const std::string& program, const Run& how)
{
    File in = temporary();
    File out = temporary();
    File err = temporary();
    if (std::fwrite(how.input.data(), 1, how.input.size(), in.get()) != how.input.size() ||
        std::fflush(in.get()) != 0) {
        throw std::runtime_error("cannot write the input file");
    }
    std::rewind(in.get());

    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> guard(
        &actions, &posix_spawn_file_actions_destroy);
    const int given[] = {how.in == -1 ? fileno(in.get()) : how.in,
                         how.out == -1 ? fileno(out.get()) : how.out, fileno(err.get())};
    for (int fd = 0; fd < 3; fd++) {
        if (given[fd] == kClosed) {
            check(posix_spawn_file_actions_addclose(&actions, fd), "addclose");
        } else {
            check(posix_spawn_file_actions_adddup2(&actions, given[fd], fd), "adddup2");
        }
    }

    posix_spawnattr_t attr;
    check(posix_spawnattr_init(&attr), "posix_spawnattr_init");
    std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> attr_guard(
        &attr, &posix_spawnattr_destroy);
    sigset_t defaults;
    sigfillset(&defaults);
    if (how.ignore_sigpipe) {
        sigdelset(&defaults, SIGPIPE);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    if (how.block_sigpipe) {
        sigaddset(&blocked, SIGPIPE);
    }
    check(posix_spawnattr_setsigdefault(&attr, &defaults), "posix_spawnattr_setsigdefault");
    check(posix_spawnattr_setsigmask(&attr, &blocked), "posix_spawnattr_setsigmask");
    check(posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
          "posix_spawnattr_setflags");

    std::vector<std::string> words{program};
    words.insert(words.end(), how.args.begin(), how.args.end());
    std::vector<char*> argv = pointers(words);
    prepareEnvironment();

    pid_t pid = 0;
    {
        const SigpipeIgnored ignored(how.ignore_sigpipe);
        check(posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ),
              "posix_spawn");
    }
    const int wstatus = waitFor(pid);

    Result r;
    r.out = contents(out.get());
    r.err = contents(err.get());
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

Fd open(const std::string& path, int flags)
{
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (fd.get() < 0) {
        check(errno, ("open " + path).c_str());
    }
    return fd;
}

std::string rest(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
        s.append(buf, static_cast<std::size_t>(n));
    }
    if (n < 0) {
        check(errno, "read");
    }
    return s;
}

std::pair<Fd, Fd> pipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        check(errno, "pipe");
    }
    return {Fd(ends[0]), Fd(ends[1])};
}

Terminal terminal()
{
    Terminal t{Fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)), Fd()};
    const int master = t.master.get();
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return {};
    }
    const char* name = ptsname(master);
    if (name != nullptr) {
        t.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    termios modes{};
    if (t.slave.get() < 0 || tcgetattr(t.slave.get(), &modes) != 0) {
        return {};
    }
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    check(tcsetattr(t.slave.get(), TCSANOW, &modes) == 0 ? 0 : errno, "tcsetattr");
    return t;
}

}  // namespace blackbox
