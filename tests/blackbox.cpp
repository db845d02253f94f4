// SPDX-License-Identifier: MIT
#include "blackbox.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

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

}  // namespace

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

    if (how.close_stdin) {
        check(posix_spawn_file_actions_addclose(&actions, 0), "addclose");
    } else if (how.stdin_fd != -1) {
        check(posix_spawn_file_actions_adddup2(&actions, how.stdin_fd, 0), "adddup2");
    } else if (!how.stdin_path.empty()) {
        check(posix_spawn_file_actions_addopen(&actions, 0, how.stdin_path.c_str(), O_RDONLY, 0),
              "addopen");
    } else {
        check(posix_spawn_file_actions_adddup2(&actions, fileno(in.get()), 0), "adddup2");
    }
    if (how.close_stdout) {
        check(posix_spawn_file_actions_addclose(&actions, 1), "addclose");
    } else if (how.stdout_fd != -1) {
        check(posix_spawn_file_actions_adddup2(&actions, how.stdout_fd, 1), "adddup2");
    } else if (!how.stdout_path.empty()) {
        check(posix_spawn_file_actions_addopen(&actions, 1, how.stdout_path.c_str(), O_WRONLY, 0),
              "addopen");
    } else {
        check(posix_spawn_file_actions_adddup2(&actions, fileno(out.get()), 1), "adddup2");
    }
    check(posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), 2), "adddup2");

    // The program starts with no signal blocked and every signal at its
    // default action, whatever this process has, unless it is to start with
    // SIGPIPE ignored or blocked.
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
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR) {
            check(errno, "waitpid");
        }
    }

    Result r;
    r.out = contents(out.get());
    r.err = contents(err.get());
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

int hungUpTerminal()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        return -1;
    }
    int slave = -1;
    if (grantpt(master) == 0 && unlockpt(master) == 0) {
        const char* name = ptsname(master);
        if (name != nullptr) {
            slave = open(name, O_WRONLY | O_NOCTTY);
        }
    }
    close(master);
    return slave;
}

int writeOnly()
{
    const int fd = open("/dev/null", O_WRONLY);
    if (fd < 0) {
        check(errno, "open /dev/null");
    }
    return fd;
}

int pipeWithoutReader()
{
    int ends[2];
    if (pipe(ends) != 0) {
        check(errno, "pipe");
    }
    close(ends[0]);
    return ends[1];
}

}  // namespace blackbox
