// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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

// The messages' fixed texts.
const char* const kLong = "linija je duza od 49 znakova";
const char* const kCharacter = "znak";
const char* const kNotCapital = "nije veliko slovo od A do Z";
const char* const kReadFailed = "greska pri citanju ulaza";

std::string notCapital(int position)
{
    return std::string(kCharacter) + ' ' + std::to_string(position) + ' ' + kNotCapital;
}

std::string readError(int error)
{
    return kReadFailed + std::string(": ") + std::strerror(error);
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
        {"carriage return and line feed", "ABA\r\n", 1},
        {"no line break at the end", "ABA", 1},
        {"no input at all", "", 0},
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
    const std::string line = LINE_49;
    // A long second line is not read, so it cannot make the first one too long.
    for (const std::string& end : {std::string(), std::string("\n"), std::string("\r\n"),
                                   std::string("\n").append(60, 'A')}) {
        SCOPED_TRACE(testing::PrintToString(end));
        expectCount(line + end, LINE_49_BAD);
    }
}

TEST(BadSubstrings, RefusesLongerLines)
{
    const std::string line = LINE_49;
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
    const blackbox::Fd unreadable = blackbox::open("/dev/null", O_WRONLY);
    expectRefusal({.in = unreadable.get()}, readError(EBADF));
    expectRefusal({.in = blackbox::kClosed}, readError(EBADF));
#ifdef __linux__
    // Linux fails a read of a directory; other systems may let it succeed.
    const blackbox::Fd directory = blackbox::open("/", O_RDONLY);
    expectRefusal({.in = directory.get()}, readError(EISDIR));
#endif
}

// Input that never ends is refused on its first bad byte, not read on.
TEST(BadSubstrings, EndlessInputIsRefusedAtOnce)
{
    const blackbox::Fd zeros = blackbox::open("/dev/zero", O_RDONLY);
    expectRefusal({.in = zeros.get()}, notCapital(1));
}

// The next reader of the same file gets what follows the last byte the
// program took, as the C library sets the file's offset back at exit; from a
// pipe the program has taken all that was there, as it reads ahead.
TEST(BadSubstrings, LeavesTheRestForTheNextReader)
{
    const struct {
        const char* what;
        std::string input;
        std::string out;
        std::string err;
        std::string rest;  // what the next reader of the file gets
    } cases[] = {
        {"answered", "BAAC\nAAA\n", answer(2), "", "AAA\n"},
        {"answered, CR LF", "ABA\r\nAAA\n", answer(1), "", "AAA\n"},
        {"bad byte", "ABcDE\nAAA\n", "", notCapital(3), "DE\nAAA\n"},
        {"lone carriage return", "AB\rCD\nAAA\n", "", notCapital(3), "D\nAAA\n"},
        {"too long", LINE_49 "BC\nAAA\n", "", kLong, "C\nAAA\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const checks::ScratchFile file(c.input);
        const blackbox::Fd in = blackbox::open(file.path(), O_RDONLY);
        const blackbox::Result r = run(PROGRAM, {.in = in.get()});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err.empty() ? "" : "bad-substrings: " + c.err + "\n");
        EXPECT_EQ(blackbox::rest(in.get()), c.rest);

        auto [readEnd, writeEnd] = blackbox::pipe();
        ASSERT_EQ(write(writeEnd.get(), c.input.data(), c.input.size()),
                  static_cast<ssize_t>(c.input.size()));
        writeEnd = blackbox::Fd();
        EXPECT_EQ(run(PROGRAM, {.in = readEnd.get()}).out, c.out);
        EXPECT_EQ(blackbox::rest(readEnd.get()), "") << "from a pipe";
    }
}

// The next line that a terminal has for its reader, or "" if none comes
// within ten seconds.
std::string nextLine(int terminal)
{
    pollfd ready{terminal, POLLIN, 0};
    char buf[4096];
    if (poll(&ready, 1, 10000) != 1) {
        return "";
    }
    const ssize_t n = read(terminal, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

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
        // Longer than the C library's buffer, so that the rest of the line
        // is still at the terminal when the tab is read.
        {"a tab in the rest of the line", "ABc\t" + std::string(3000, 'A'), notCapital(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Terminal terminal = blackbox::terminal();
        if (terminal.slave.get() < 0) {
            GTEST_SKIP() << "no pseudo-terminal here";
        }
        const std::string keys = c.line + "\nNEXT\n";
        ASSERT_EQ(write(terminal.master.get(), keys.data(), keys.size()),
                  static_cast<ssize_t>(keys.size()));
        expectRefusal({.in = terminal.slave.get()}, c.message);
        EXPECT_EQ(nextLine(terminal.slave.get()), "NEXT\n");
    }
}

// The end of input typed at a terminal (Ctrl-D at the start of a line) ends
// the read of a refused line too.
TEST(BadSubstrings, RefusedLineOnATerminalEndsAtTheEndOfInput)
{
    const blackbox::Terminal terminal = blackbox::terminal();
    if (terminal.slave.get() < 0) {
        GTEST_SKIP() << "no pseudo-terminal here";
    }
    // The first Ctrl-D hands over "ABc" with no line break, the second none.
    const std::string keys = "ABc\x04\x04";
    ASSERT_EQ(write(terminal.master.get(), keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
    expectRefusal({.in = terminal.slave.get()}, notCapital(3));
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
        const blackbox::Fd in = blackbox::open(file.path(), O_RDONLY);
        expectRefusal({.args = {"-o", "/dev/null", "-P", file.path(), "-e",
                                "inject=read:error=EIO:when=2", PROGRAM},
                       .in = in.get()},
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

TEST(BadSubstrings, ManualPageListsEveryMessage)
{
    checks::expectManualPageLists(
        MANPAGE, "bad-substrings",
        {{kLong}, {kCharacter, kNotCapital}, {kReadFailed}, {checks::kWriteFailed}});
}

}  // namespace
