// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "blackbox.hpp"
#include "checks.hpp"

namespace {

using blackbox::run;

std::string answer(int count)
{
    return "Broj losih podstringova je: " + std::to_string(count) + "\n";
}

// Runs the program on the input and expects the count, and nothing else.
void expectCount(const std::string& input, int count)
{
    const blackbox::Result r = run(PROGRAM, {.input = input});
    EXPECT_EQ(r.out, answer(count));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

// Runs the program, or the command that starts it, and expects a refusal with
// the message, and nothing else.
void expectRefusal(const blackbox::Run& how, const std::string& message,
                   const std::string& command = PROGRAM)
{
    const blackbox::Result r = run(command, how);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "bad-substrings: " + message + "\n");
    EXPECT_EQ(r.status, 1);
}

std::string notCapital(int position)
{
    return "znak " + std::to_string(position) + " nije veliko slovo od A do Z";
}

const char* const kLong = "linija je duza od 49 znakova";

std::string readError(int error)
{
    return std::string("greska pri citanju ulaza: ") + std::strerror(error);
}

// 49 letters in which every second window holds a letter twice (BCB, BAB).
std::string fortyNine()
{
    std::string s;
    for (int i = 0; i < 12; i++) {
        s += "ABCB";
    }
    return s + "A";
}

TEST(BadSubstrings, CountsWindowsWithARepeatedLetter)
{
    // clang-format off
    const struct {
        const char* line;
        int count;
    } cases[] = {
        {"", 0},
        {"AB", 0},
        {"ABC", 0},
        {"ABA", 1},
        {"AAA", 1},   // a window with two repeats is one bad window
        {"AAAA", 2},
        {"BAAC", 2},  // one repeat can spoil two windows
        {"ABCA", 0},  // the two A are in no window together
        {"AABB", 2},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0},
        {"ZZ", 0},
        {"ZYZ", 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        expectCount(std::string(c.line) + "\n", c.count);
    }
}

TEST(BadSubstrings, ReadsOnlyTheFirstLine)
{
    const struct {
        const char* what;
        std::string input;
        int count;
    } cases[] = {
        {"line feed", "ABA\n", 1},
        {"carriage return and line feed", "ABA\r\n", 1},
        {"no line break at the end", "ABA", 1},
        {"no input at all", "", 0},
        {"empty line", "\n", 0},
        {"empty line with carriage return", "\r\n", 0},
        {"second line not read", "ABC\nAAA\n", 0},
        {"bad bytes after the first line ignored", "ABA\nabc 123\r\x80", 1},
        {"empty first line, letters after it", "\nAAA\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectCount(c.input, c.count);
    }
}

TEST(BadSubstrings, TakesLinesOfUpTo49Letters)
{
    const std::string line = fortyNine();
    // A long second line is not read, so it cannot make the first one too long.
    for (const std::string& end : {std::string(), std::string("\n"), std::string("\r\n"),
                                   std::string("\n").append(60, 'A')}) {
        SCOPED_TRACE(testing::PrintToString(end));
        expectCount(line + end, 23);
    }
}

TEST(BadSubstrings, RefusesLongerLines)
{
    const std::string line = fortyNine();
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"50 letters and a line feed", line + "B\n"},
        {"50 letters at the end of input", line + "B"},
        {"50 letters, carriage return and line feed", line + "B\r\n"},
        {"a 50th character that is not a letter", line + "b\n"},
        {"a carriage return of its own as the 50th character", line + "\rA\n"},
        {"a long line", std::string(100000, 'A')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusal({.input = c.input}, kLong);
    }
}

TEST(BadSubstrings, RefusesAnyByteOutsideAToZ)
{
    const struct {
        const char* what;
        std::string input;
        int position;
    } cases[] = {
        {"small letter", "abc\n", 1},
        {"digit", "AB1\n", 3},
        {"blank", "A B\n", 2},
        {"tab", "ABC\tD\n", 4},
        {"NUL", std::string("AB\0C\n", 5), 3},
        {"carriage return inside the line", "AB\rC\n", 3},
        {"carriage return at the end of input", "ABC\r", 4},
        {"tab right before the line feed", "AB\t\n", 3},
        {"NUL right before the line feed", std::string("AB\0\n", 4), 3},
        {"tab at the end of input", "AB\t", 3},
        {"NUL at the end of input", std::string("AB\0", 3), 3},
        {"Ctrl-Z, the end of a text file on Windows", "AB\032C\n", 3},
        {"byte before A", "@\n", 1},
        {"byte after Z", "AZ[\n", 3},
        {"byte 128", "ABA\x80\n", 4},
        {"byte 255", "\xff\n", 1},
        {"letter with a diacritic (UTF-8)", "AB\xc4\x8c\n", 3},
        {"only the first bad byte counts", "AAxy\n", 3},
        {"bad byte at the 49th place", std::string(48, 'A') + "a\n", 49},
        {"bad byte in a line that is also too long", "ABc" + std::string(57, 'A') + "\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefusal({.input = c.input}, notCapital(c.position));
    }
}

TEST(BadSubstrings, ArgumentsChangeNothing)
{
    const blackbox::Result r = run(PROGRAM, {.args = {"AAA", "-h"}, .input = "ABC\n"});
    EXPECT_EQ(r.out, answer(0));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(BadSubstrings, FailedReadIsReported)
{
    const int unreadable = blackbox::writeOnly();
    expectRefusal({.stdin_fd = unreadable}, readError(EBADF));
    close(unreadable);
    expectRefusal({.close_stdin = true}, readError(EBADF));
#ifdef __linux__
    // Linux fails a read of a directory; other systems may let it succeed.
    expectRefusal({.stdin_path = "/"}, readError(EISDIR));
#endif
}

// Input that never ends is refused on its first bad byte, not read on.
TEST(BadSubstrings, EndlessInputIsRefusedAtOnce)
{
    expectRefusal({.stdin_path = "/dev/zero"}, notCapital(1));
}

// A pseudo-terminal with echo off, whose slave side is the program's
// standard input and whose master side types into it.
class Terminal {
public:
    Terminal()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        const char* name = ptsname(master_);
        slave_ = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
        termios modes{};
        if (slave_ >= 0 && tcgetattr(slave_, &modes) == 0) {
            modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            (void)tcsetattr(slave_, TCSANOW, &modes);
        }
    }
    ~Terminal()
    {
        if (slave_ >= 0) {
            close(slave_);
        }
        if (master_ >= 0) {
            close(master_);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool usable() const
    {
        return slave_ >= 0;
    }
    int slave() const
    {
        return slave_;
    }
    void type(const std::string& keys) const
    {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // The next line that the terminal has for a reader, or "" if none comes
    // within ten seconds.
    std::string nextLine() const
    {
        pollfd ready{slave_, POLLIN, 0};
        char buf[4096];
        if (poll(&ready, 1, 10000) != 1) {
            return "";
        }
        const ssize_t n = read(slave_, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

// A refused line typed on a terminal is read to its line break, so that the
// program that reads next, such as the shell, gets none of it.
TEST(BadSubstrings, RefusedLineOnATerminalIsReadToItsEnd)
{
    const struct {
        const char* what;
        std::string line;
        std::string message;
    } cases[] = {
        {"1500 letters", std::string(1500, 'A'), kLong},
        {"a bad byte early in a long line", "ABc" + std::string(1500, 'A'), notCapital(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Terminal terminal;
        if (!terminal.usable()) {
            GTEST_SKIP() << "no pseudo-terminal here";
        }
        terminal.type(c.line + "\nNEXT\n");
        expectRefusal({.stdin_fd = terminal.slave()}, c.message);
        EXPECT_EQ(terminal.nextLine(), "NEXT\n");
    }
}

// A read that fails is a read failure wherever it falls, also when it comes
// in the look past a carriage return. strace makes the second read of the
// input file fail, after the first has brought all its bytes, and touches no
// other read.
TEST(BadSubstrings, ReadFailingAfterTheFirstBytesIsReported)
{
    if (!checks::straceWorks(PROGRAM)) {
        GTEST_SKIP() << "strace not found, or cannot trace here";
    }
    for (const char* input : {"AB", "AB\r", "ABC\r", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(input));
        const checks::ScratchFile file(input);
        expectRefusal({.args = {"-o", "/dev/null", "-P", file.path(), "-e",
                                "inject=read:error=EIO:when=2", PROGRAM},
                       .stdin_path = file.path()},
                      readError(EIO), STRACE);
    }
}

TEST(BadSubstrings, FailedWriteIsReported)
{
    checks::expectFailedWriteReported(PROGRAM, "bad-substrings", "ABA\n");
}

TEST(BadSubstrings, EndedBySigpipeWhenTheReaderHasGone)
{
    checks::expectEndedBySigpipeWhenTheReaderHasGone(PROGRAM, "ABA\n");
}

// One run for each message the program can print.
TEST(BadSubstrings, ManualPageListsEveryMessage)
{
    checks::expectManualPageListsEveryMessage(MANPAGE, PROGRAM,
                                              {
                                                  {.input = fortyNine() + "AB\n"},
                                                  {.input = "ABc\n"},
                                                  {.close_stdin = true},
                                                  {.input = "ABA\n", .stdout_path = "/dev/full"},
                                              });
}

}  // namespace
