// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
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
    ASSERT_EQ(line.size(), 49U);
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
    expectRefusal({.close_stdin = true}, "greska pri citanju ulaza");
    expectRefusal({.stdin_path = "/"}, "greska pri citanju ulaza");
}

// A file of the given bytes, removed again when the test is done.
class InputFile {
   public:
    explicit InputFile(const std::string& bytes)
    {
        const char* dir = std::getenv("TMPDIR");
        path_ =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/bad-substrings-XXXXXX";
        const int fd = mkstemp(path_.data());
        if (fd < 0) {
            throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
        }
        const bool written =
            write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        close(fd);
        if (!written) {
            throw std::runtime_error("cannot write " + path_);
        }
    }
    ~InputFile()
    {
        unlink(path_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const
    {
        return path_;
    }

   private:
    std::string path_;
};

// A read that fails is a read failure wherever it falls, also when it comes
// in the look past a carriage return. strace makes the second read of the
// input file fail, after the first has brought all its bytes, and touches no
// other read.
TEST(BadSubstrings, ReadFailingAfterTheFirstBytesIsReported)
{
    const std::string strace = STRACE;
    if (strace.empty()) {
        GTEST_SKIP() << "strace not found";
    }
    {
        const InputFile file("ABA\n");
        const blackbox::Result r =
            run(strace, {.args = {"-o", "/dev/null", PROGRAM}, .stdin_path = file.path()});
        if (r.status != 0 || r.err != "") {
            GTEST_SKIP() << "strace cannot trace here: " << r.err;
        }
    }
    for (const char* input : {"AB", "AB\r", "ABC\r", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(input));
        const InputFile file(input);
        expectRefusal({.args = {"-o", "/dev/null", "-P", file.path(), "-e",
                                "inject=read:error=EIO:when=2", PROGRAM},
                       .stdin_path = file.path()},
                      "greska pri citanju ulaza", strace);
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
    checks::expectManualPageListsEveryMessage(MANPAGE, PROGRAM, "bad-substrings",
                                              {
                                                  {.input = fortyNine() + "AB\n"},
                                                  {.input = "ABc\n"},
                                                  {.stdin_path = "/"},
                                                  {.input = "ABA\n", .stdout_path = "/dev/full"},
                                              });
}

}  // namespace
