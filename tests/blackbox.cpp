// SPDX-License-Identifier: MIT
#include "blackbox.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <tuple>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;  // POSIX declares it, but in no header
#endif

namespace blackbox {
namespace {

// The words the build puts before a program to run it, such as
// "qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"; none for a native build.
const char* const kEmulator[] = {EMULATOR nullptr};

void check(int error, const std::string& what)
{
    if (error != 0) {
        throw std::runtime_error(what + ": " + std::strerror(error));
    }
}

#ifdef _WIN32
int closeFd(int fd)
{
    return _close(fd);
}
int readFd(int fd, char* buf, unsigned n)
{
    return _read(fd, buf, n);
}
int writeFd(int fd, const char* buf, unsigned n)
{
    return _write(fd, buf, n);
}
int rewindFd(int fd)
{
    return _lseek(fd, 0, SEEK_SET) == 0 ? 0 : -1;
}
#else
int closeFd(int fd)
{
    return ::close(fd);
}
ssize_t readFd(int fd, char* buf, size_t n)
{
    return ::read(fd, buf, n);
}
ssize_t writeFd(int fd, const char* buf, size_t n)
{
    return ::write(fd, buf, n);
}
int rewindFd(int fd)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 ? 0 : -1;
}
#endif

// Output, and input unless a pipe or a terminal is asked for, go through
// anonymous temporary files, so that no amount of unread input or unread
// output can stall either side. The files are closed on exec, or not
// inherited, so that only the run they serve has them, and then only as
// their standard descriptors.
Fd temporary()
{
#ifdef _WIN32
    char dir[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "mbt", 0, path) == 0) {
        throw std::runtime_error("no temporary file name");
    }
    const HANDLE h = CreateFileA(
        path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        throw std::runtime_error(std::string("cannot create ") + path);
    }
    Fd fd(_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY));
#else
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/mbt-XXXXXX";
    Fd fd(mkstemp(path.data()));
    if (fd.get() >= 0) {
        (void)unlink(path.c_str());
        check(fcntl(fd.get(), F_SETFD, FD_CLOEXEC) == 0 ? 0 : errno, "fcntl");
    }
#endif
    if (fd.get() < 0) {
        check(errno, "temporary file");
    }
    return fd;
}

// What the file holds, from its start.
std::string contents(int fd)
{
    check(rewindFd(fd) == 0 ? 0 : errno, "lseek");
    return rest(fd);
}

#ifdef _WIN32

// The command line that gives the program these words as its arguments, as
// the C library splits it: a word with a blank or a quote, or none at all, is
// quoted, and backslashes are doubled only before a quote.
std::string commandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) {
            line += ' ';
        }
        if (!w.empty() && w.find_first_of(" \t\"") == std::string::npos) {
            line += w;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : w) {
            if (c == '\\') {
                backslashes++;
                continue;
            }
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

// An inheritable copy of the descriptor's handle for the child, or none for
// a descriptor that is to be closed there.
class ChildHandle {
public:
    explicit ChildHandle(int fd)
    {
        if (fd == kClosed) {
            return;
        }
        const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        if (h == INVALID_HANDLE_VALUE ||
            DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &h_, 0, TRUE,
                            DUPLICATE_SAME_ACCESS) == 0) {
            throw std::runtime_error("cannot hand a descriptor to the child");
        }
    }
    ~ChildHandle()
    {
        if (h_ != nullptr) {
            CloseHandle(h_);
        }
    }
    ChildHandle(const ChildHandle&) = delete;
    ChildHandle& operator=(const ChildHandle&) = delete;

    HANDLE get() const
    {
        return h_;
    }

private:
    HANDLE h_ = nullptr;
};

int start(const std::vector<std::string>& words, const int (&fds)[3], const Run& how)
{
    const ChildHandle in(fds[0]);
    const ChildHandle out(fds[1]);
    const ChildHandle err(fds[2]);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in.get();
    si.hStdOutput = out.get();
    si.hStdError = err.get();
    std::string line = commandLine(words);
    PROCESS_INFORMATION pi{};
    // wine now and then fails a start under load with ERROR_INTERNAL_ERROR,
    // which a later try does not meet.
    for (int tries = 1;; tries++) {
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                           &pi) != 0) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || tries == 5) {
            throw std::runtime_error("cannot start " + line + ": error " + std::to_string(error));
        }
        Sleep(100);
    }
    CloseHandle(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(how.timeout_ms)) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 137);
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    DWORD status = 0;
    const BOOL got = GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hProcess);
    if (got == 0) {
        throw std::runtime_error("no exit status for " + line);
    }
    return static_cast<int>(status);
}

#else

// The programs start with this process's environment. Under
// AddressSanitizer it turns off leak detection, as that does not work under
// strace and the programs allocate nothing, and the check that the
// sanitizer's runtime loads first, which stdbuf's preloaded library fails.
#if defined(__SANITIZE_ADDRESS__)
#define BLACKBOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLACKBOX_ASAN 1
#endif
#endif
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

// While the object lives, this process ignores the signals and has the file
// size limit, so that a program started meanwhile inherits them: an ignored
// signal stays ignored across exec, and posix_spawn can only reset one to
// its default. The tests start one program at a time.
class Inherited {
public:
    Inherited(const std::vector<int>& ignore, long limit) : signals_(ignore)
    {
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        for (const int sig : signals_) {
            struct sigaction old {};
            check(sigaction(sig, &ign, &old) == 0 ? 0 : errno, "sigaction");
            saved_.push_back(old);
        }
        if (limit >= 0) {
            check(getrlimit(RLIMIT_FSIZE, &limit_) == 0 ? 0 : errno, "getrlimit");
            rlimit lowered = limit_;
            lowered.rlim_cur = static_cast<rlim_t>(limit);
            check(setrlimit(RLIMIT_FSIZE, &lowered) == 0 ? 0 : errno, "setrlimit");
            limited_ = true;
        }
    }
    ~Inherited()
    {
        for (std::size_t i = 0; i < saved_.size(); i++) {
            (void)sigaction(signals_[i], &saved_[i], nullptr);
        }
        if (limited_) {
            (void)setrlimit(RLIMIT_FSIZE, &limit_);
        }
    }
    Inherited(const Inherited&) = delete;
    Inherited& operator=(const Inherited&) = delete;

private:
    std::vector<int> signals_;
    std::vector<struct sigaction> saved_;
    rlimit limit_{};
    bool limited_ = false;
};

// Waits for the child to end, or kills it once the time has passed.
int waitFor(pid_t pid, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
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
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

int start(std::vector<std::string> words, const int (&fds)[3], const Run& how)
{
    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> guard(
        &actions, &posix_spawn_file_actions_destroy);
    for (int fd = 0; fd < 3; fd++) {
        if (fds[fd] == kClosed) {
            check(posix_spawn_file_actions_addclose(&actions, fd), "addclose");
        } else {
            check(posix_spawn_file_actions_adddup2(&actions, fds[fd], fd), "adddup2");
        }
    }

    posix_spawnattr_t attr;
    check(posix_spawnattr_init(&attr), "posix_spawnattr_init");
    std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> attr_guard(
        &attr, &posix_spawnattr_destroy);
    sigset_t defaults;
    sigfillset(&defaults);
    for (const int sig : how.ignore) {
        sigdelset(&defaults, sig);
    }
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int sig : how.block) {
        sigaddset(&blocked, sig);
    }
    check(posix_spawnattr_setsigdefault(&attr, &defaults), "posix_spawnattr_setsigdefault");
    check(posix_spawnattr_setsigmask(&attr, &blocked), "posix_spawnattr_setsigmask");
    check(posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK),
          "posix_spawnattr_setflags");

    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    prepareEnvironment();

    pid_t pid = 0;
    {
        const Inherited inherited(how.ignore, how.file_size_limit);
        check(posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ),
              "posix_spawn " + words.front());
    }
    return waitFor(pid, how.timeout_ms);
}

#endif

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            (void)closeFd(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Fd::~Fd()
{
    if (fd_ >= 0) {
        (void)closeFd(fd_);
    }
}

Result run(const std::string& program, const Run& how)
{
    Fd file;  // that standard input reads, a file or a pipe's read end
    Fd writer;
#ifndef _WIN32
    Terminal typed;
#endif
    int in = how.in;
    if (in == -1) {
        switch (how.from) {
            case Source::file:
                file = temporary();
                write(file.get(), how.input);
                check(rewindFd(file.get()) == 0 ? 0 : errno, "lseek");
                in = file.get();
                break;
            case Source::pipe:
                // All the bytes, written before the start. Where they end in
                // a line feed, the write end stays until the program has
                // ended, so that one that reads on past its line waits, and
                // is killed.
                std::tie(file, writer) = pipe(how.input.size());
                write(writer.get(), how.input);
                if (how.input.empty() || how.input.back() != '\n') {
                    writer = Fd();
                }
                in = file.get();
                break;
            case Source::terminal:
#ifdef _WIN32
                throw std::runtime_error("no terminal on Windows");
#else
                // What the terminal holds for its reader: all of it, typed before
                // the program starts, as no line is longer than it takes.
                if (how.input.size() > 4095) {
                    throw std::runtime_error("more input than a terminal holds");
                }
                typed = terminal();
                if (typed.slave.get() < 0) {
                    throw std::runtime_error("no pseudo-terminal here: " + typed.error);
                }
                write(typed.master.get(), how.input);
                in = typed.slave.get();
                break;
#endif
        }
    }
    const Fd out = temporary();
    const Fd err = temporary();

    std::vector<std::string> words(std::begin(kEmulator), std::end(kEmulator) - 1);
    words.push_back(program);
    words.insert(words.end(), how.args.begin(), how.args.end());
    const int fds[3] = {in, how.out == -1 ? out.get() : how.out,
                        how.err == -1 ? err.get() : how.err};
    Result r;
    r.status = start(words, fds, how);
    r.out = contents(out.get());
    r.err = contents(err.get());
    return r;
}

Fd open(const std::string& path, int flags)
{
#ifdef _WIN32
    Fd fd(_open(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE));
#else
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC, 0600));
#endif
    if (fd.get() < 0) {
        check(errno, "open " + path);
    }
    return fd;
}

std::string rest(int fd)
{
    std::string s;
    char buf[4096];
    for (;;) {
        const auto n = readFd(fd, buf, sizeof buf);
        if (n == 0) {
            return s;
        }
        if (n < 0) {
            check(errno, "read");
        }
        s.append(buf, static_cast<std::size_t>(n));
    }
}

void write(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = writeFd(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
        if (n <= 0) {
            check(n < 0 ? errno : EIO, "write");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::pair<Fd, Fd> pipe(std::size_t room)
{
    int ends[2];
#ifdef _WIN32
    const unsigned least = 65536;  // as a pipe holds on Linux
    const int made =
        _pipe(ends, std::max(static_cast<unsigned>(room), least), _O_BINARY | _O_NOINHERIT);
#else
    const int made = ::pipe2(ends, O_CLOEXEC);
#endif
    if (made != 0) {
        check(errno, "pipe");
    }
    std::pair<Fd, Fd> pipe{Fd(ends[0]), Fd(ends[1])};
#ifndef _WIN32
    // A pipe surely holds a page; on Linux it may hold no more, once a user
    // has many, so one asked to hold more is made to, or refused, rather
    // than block the write that fills it.
    if (room > 4096) {
#ifdef F_SETPIPE_SZ
        int size = fcntl(ends[1], F_GETPIPE_SZ);
        if (size >= 0 && static_cast<std::size_t>(size) < room) {
            size = fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(room));
        }
#else
        const int size = -1;
#endif
        if (size < 0 || static_cast<std::size_t>(size) < room) {
            throw std::runtime_error("no pipe here holds " + std::to_string(room) + " bytes");
        }
    }
#endif
    return pipe;
}

#ifndef _WIN32
Terminal terminal()
{
    Terminal t{Fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)), Fd(), ""};
    const int master = t.master.get();
    const char* name = nullptr;
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
        name = ptsname(master);
    }
    if (name != nullptr) {
        t.slave = Fd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    }
    termios modes{};
    if (t.slave.get() < 0 || tcgetattr(t.slave.get(), &modes) != 0) {
        const std::string where = name != nullptr ? name : "/dev/ptmx";
        return {Fd(), Fd(), where + ": " + std::strerror(errno)};
    }
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    check(tcsetattr(t.slave.get(), TCSANOW, &modes) == 0 ? 0 : errno, "tcsetattr");
    return t;
}
#endif

}  // namespace blackbox
