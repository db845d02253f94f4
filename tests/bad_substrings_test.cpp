// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "blackbox.hpp"
#include "common.hpp"

#ifndef _WIN32
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

using blackbox::run;
using common::kLong;

std::string program()
{
    return common::program("bad-substrings");
}

std::string answer(int count)
{
    return "Broj losih podstringova je: " + std::to_string(count) + common::kNewline;
}

// The program's message with the text.
std::string refusal(const std::string& text, int error = 0)
{
    return common::message("bad-substrings", text, error);
}

// What the input can come from: a file and a pipe, and a terminal where it
// is lines of printable ASCII that a terminal in its usual mode hands over
// as typed; where no terminal can be had, that row is left out.
std::vector<blackbox::Source> sources(const std::string& input)
{
    std::vector<blackbox::Source> all = {blackbox::Source::file, blackbox::Source::pipe};
    [[maybe_unused]] const bool typed =
        !input.empty() && input.back() == '\n' && input.size() <= 4095 &&
        std::all_of(input.begin(), input.end(),
                    [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); });
#ifndef _WIN32
    if (typed) {
        if (const std::string missing = common::noTerminal(); !missing.empty()) {
            common::LeftOut::row(common::shown(input) + " from a terminal", missing);
        } else {
            all.push_back(blackbox::Source::terminal);
        }
    }
#endif
    return all;
}

const char* nameOf(blackbox::Source source)
{
    switch (source) {
        case blackbox::Source::file:
            return "from a file";
        case blackbox::Source::pipe:
            return "from a pipe";
        case blackbox::Source::terminal:
            break;
    }
    return "from a terminal";
}

// Runs the command and expects the output, error output and status; where
// it is the program, given the input's bytes, from each kind of input they
// can come from. From a pipe or a terminal, which the program must not read
// past its line, a run that waits for more is killed soon, and ends the
// test's runs, so that such a program fails its test once, not at every row
// of a table.
void expect(const blackbox::Run& how, const std::string& command, const std::string& out,
            const std::string& err, int status)
{
    const bool eachSource = how.in == -1 && command == program();
    for (const blackbox::Source source :
         eachSource ? sources(how.input) : std::vector<blackbox::Source>{how.from}) {
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        SCOPED_TRACE(eachSource ? nameOf(source) : "");
        blackbox::Run each = how;
        each.from = source;
        if (source != blackbox::Source::file) {
            each.timeout_ms = std::min(each.timeout_ms, common::kPatienceMs);
        }
        const blackbox::Result r = run(command, each);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, status);
        if (r.status == 137) {
            FAIL() << "killed: it waited for input past its line";
        }
    }
}

// Runs the program on the input and expects the count, and nothing else.
void expectCount(const std::string& input, int count)
{
    expect({.input = input}, program(), answer(count), "", 0);
}

// Runs the program, or the command that starts it, and expects a refusal with
// the message, and nothing else.
void expectRefusal(const blackbox::Run& how, const std::string& message,
                   const std::string& command = program())
{
    expect(how, command, "", message, 1);
}

std::string notCapital(int position)
{
    return refusal(std::string(common::kCharacter) + ' ' + std::to_string(position) + ' ' +
                   common::kNotCapital);
}

std::string readError(int error)
{
    return refusal(common::kReadFailed, error);
}

TEST(BadSubstrings, CountsWindowsWithARepeatedLetter)
{
    const common::LeftOut leftOut;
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

// Every length a line may have, and with it every count: each of the
// windows of a line of A alone is bad.
TEST(BadSubstrings, CountsAtEveryLength)
{
    const common::LeftOut leftOut;
    const int longest = static_cast<int>(std::string(LINE_49).size());
    for (int length = 0; length <= longest; length++) {
        SCOPED_TRACE(std::to_string(length) + " letters A");
        expectCount(std::string(static_cast<std::size_t>(length), 'A') + "\n",
                    std::max(0, length - 2));
    }
}

TEST(BadSubstrings, ReadsOnlyTheFirstLine)
{
    const common::LeftOut leftOut;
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
    const common::LeftOut leftOut;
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
    const common::LeftOut leftOut;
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
        expectRefusal({.input = c.input}, refusal(kLong));
    }
}

TEST(BadSubstrings, RefusesAnyByteOutsideAToZ)
{
    const common::LeftOut leftOut;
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
        {"two carriage returns before the line feed", "ABC\r\r\n", 4},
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

TEST(BadSubstrings, FailedReadIsReported)
{
    const common::ScratchFile file;
    const blackbox::Fd unreadable = blackbox::open(file.path(), O_WRONLY);
    expectRefusal({.in = unreadable.get()}, readError(EBADF));
#ifdef _WIN32
    // A program started without standard input has no descriptor for it.
    expectRefusal({.in = blackbox::kClosed}, readError(0));
#else
    expectRefusal({.in = blackbox::kClosed}, readError(EBADF));
#endif
#ifdef __linux__
    // Linux fails a read of a directory; other systems may let it succeed.
    const blackbox::Fd directory = blackbox::open("/", O_RDONLY);
    expectRefusal({.in = directory.get()}, readError(EISDIR));
#endif
}

// Input that never ends, and is no terminal or console, is refused on its
// first bad byte, not read on.
TEST(BadSubstrings, EndlessInputIsRefusedAtOnce)
{
    const common::LeftOut leftOut;
    const blackbox::Fd zeros = common::device("/dev/zero", O_RDONLY);
    if (zeros.get() < 0) {
        common::LeftOut::row("/dev/zero as input", "no /dev/zero here");
        return;
    }
    expectRefusal({.in = zeros.get()}, notCapital(1));
}

#ifndef _WIN32
// A terminal in its usual mode, or in another that the stty words name,
// such as "-icanon" or "raw": what is typed, and what the program has left
// unread after it ends.
class Typed {
public:
    explicit Typed(const std::string& mode = "")
    {
        if (terminal_.slave.get() < 0) {
            throw std::runtime_error("no pseudo-terminal here");
        }
        termios modes{};
        if (tcgetattr(in(), &modes) != 0) {
            throw std::runtime_error("tcgetattr failed");
        }
        if (mode == "raw") {
            cfmakeraw(&modes);
        } else if (mode == "-icanon") {
            modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
            modes.c_cc[VMIN] = 1;
            modes.c_cc[VTIME] = 0;
        }
        if (tcsetattr(in(), TCSANOW, &modes) != 0) {
            throw std::runtime_error("tcsetattr failed");
        }
    }
    void type(const std::string& keys) const
    {
        blackbox::write(terminal_.master.get(), keys);
    }
    int in() const
    {
        return terminal_.slave.get();
    }
    // What the terminal has for its next read, a line in its usual mode, or
    // "" if nothing comes within the time.
    std::string nextLine(int timeout_ms = 10000) const
    {
        pollfd ready{in(), POLLIN, 0};
        char buf[4096];
        if (poll(&ready, 1, timeout_ms) != 1) {
            return "";
        }
        const ssize_t n = read(in(), buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
    }

private:
    blackbox::Terminal terminal_ = blackbox::terminal();
};

#endif

// The next reader of the same file gets what follows the last byte the
// program took, as the C library sets the file's offset back at exit, but
// not where a signal ends it; from a pipe the program has taken all that was
// there, as it reads ahead. On Windows the offset stays at the end of the
// block read. At a terminal the program takes its line alone, a refused one
// to its end, and with stty -icanon all that was typed.
TEST(BadSubstrings, LeavesTheRestForTheNextReader)
{
    const common::LeftOut leftOut;
    const std::string longLine = "ABc" + std::string(10000, 'A') + "\nNEXT\n";
    const struct {
        const char* what;
        std::string input;
        std::string out;
        std::string err;
        std::string rest;         // what the next reader of the file gets
        bool readerGone = false;  // standard output is a pipe whose reader has gone
    } cases[] = {
#ifdef _WIN32
        {"a refused line longer than a block", longLine, "", notCapital(3), "AAA\nNEXT\n"},
#else
        {"answered", "BAAC\nAAA\n", answer(2), "", "AAA\n"},
        {"answered, CR LF", "ABA\r\nAAA\n", answer(1), "", "AAA\n"},
        {"bad byte", "ABcDE\nAAA\n", "", notCapital(3), "DE\nAAA\n"},
        {"lone carriage return", "AB\rCD\nAAA\n", "", notCapital(3), "D\nAAA\n"},
        {"too long", LINE_49 "BC\nAAA\n", "", refusal(kLong), "C\nAAA\n"},
        {"a refused line longer than a block", longLine, "", notCapital(3), longLine.substr(3)},
        {"ended by SIGPIPE", "BAAC\nAAA\n", "", "", "", true},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef _WIN32
        const int status = c.err.empty() ? 0 : 1;
#else
        const int status = c.readerGone ? 128 + SIGPIPE : c.err.empty() ? 0 : 1;
#endif
        const blackbox::Fd noReader = blackbox::pipe().second;
        const common::ScratchFile file(c.input);
        const blackbox::Fd in = blackbox::open(file.path(), O_RDONLY);
        const blackbox::Result r =
            run(program(), {.in = in.get(), .out = c.readerGone ? noReader.get() : -1});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, status);
        const std::string rest = blackbox::rest(in.get());
#ifdef _WIN32
        // The rest of the block read is gone, but not the rest of the line.
        EXPECT_EQ(rest.substr(rest.size() - std::min(rest.size(), c.rest.size())), c.rest);
#else
        EXPECT_EQ(rest, c.rest);
        auto [readEnd, writeEnd] = blackbox::pipe();
        blackbox::write(writeEnd.get(), c.input.substr(0, 4096));
        writeEnd = blackbox::Fd();
        const blackbox::Result piped =
            run(program(), {.in = readEnd.get(), .out = c.readerGone ? noReader.get() : -1});
        EXPECT_EQ(piped.out, c.out) << "from a pipe";
        EXPECT_EQ(piped.err, c.err) << "from a pipe";
        EXPECT_EQ(piped.status, status) << "from a pipe";
        EXPECT_EQ(blackbox::rest(readEnd.get()), "") << "from a pipe";

        // Typed: lines of printable ASCII that a terminal holds.
        const bool typed = !c.readerGone && c.input.size() < 4096 &&
                           std::all_of(c.input.begin(), c.input.end(),
                                       [](char b) { return b == '\n' || (b >= ' ' && b <= '~'); });
        if (!typed) {
            continue;
        }
        const std::string missing = common::noTerminal();
        for (const char* mode : {"", "-icanon"}) {
            const std::string where =
                std::string("typed at a terminal") + (*mode != 0 ? " with stty " : "") + mode;
            if (!missing.empty()) {
                common::LeftOut::row(std::string(c.what) + ", " + where, missing);
                continue;
            }
            SCOPED_TRACE(where);
            const Typed terminal(mode);
            terminal.type(c.input);
            const blackbox::Result t = run(program(), {.in = terminal.in()});
            EXPECT_EQ(t.out, c.out);
            EXPECT_EQ(t.err, c.err);
            EXPECT_EQ(t.status, status);
            EXPECT_EQ(terminal.nextLine(*mode != 0 ? 200 : 10000),
                      *mode != 0 ? "" : c.input.substr(c.input.find('\n') + 1));
        }
#endif
    }
}

#ifndef _WIN32
// A refused line typed on a terminal is read to its line break, so that the
// program that reads next, such as the shell, gets none of it.
TEST(BadSubstrings, RefusedLineOnATerminalIsReadToItsEnd)
{
    const struct {
        const char* what;
        std::string line;
        std::string message;
    } cases[] = {
        {"1500 letters", std::string(1500, 'A'), refusal(kLong)},
        {"a bad byte early in a long line", "ABc" + std::string(1500, 'A'), notCapital(3)},
        // Longer than the C library's buffer, so that the rest of the line
        // is still at the terminal when the tab is read.
        {"a tab in the rest of the line", "ABc\t" + std::string(3000, 'A'), notCapital(3)},
    };
    const common::LeftOut leftOut;
    const std::string missing = common::noTerminal();
    for (const auto& c : cases) {
        if (!missing.empty()) {
            common::LeftOut::row(std::string(c.what) + ", typed at a terminal", missing);
            continue;
        }
        SCOPED_TRACE(c.what);
        const Typed terminal;
        terminal.type(c.line + "\nNEXT\n");
        expectRefusal({.in = terminal.in()}, c.message);
        EXPECT_EQ(terminal.nextLine(), "NEXT\n");
    }
}

// One Ctrl-D in the middle of a line hands over what was typed, and the
// program reads on for the rest of the line. It tells of the refusal only
// once it has stopped reading, so that a line typed after its message never
// goes to it. The end of input (Ctrl-D at the start of a line) ends that
// read too.
TEST(BadSubstrings, RefusalOnATerminalIsToldOnceTheLineIsRead)
{
    const common::LeftOut leftOut;
    const std::string missing = common::noTerminal();
    for (const std::string& line : {std::string("ABc"), std::string(LINE_49) + "B"}) {
        if (!missing.empty()) {
            common::LeftOut::row(common::shown(line) + " typed at a terminal", missing);
            continue;
        }
        SCOPED_TRACE(line);
        const std::string message = line.size() > 3 ? refusal(kLong) : notCapital(3);
        const Typed halfway;
        halfway.type(line + "\x04");
        const blackbox::Result r = run(program(), {.in = halfway.in(), .timeout_ms = 1000});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "") << "told while still reading";
        EXPECT_EQ(r.status, 137) << "stopped reading before the line's end";

        const Typed ended;
        ended.type(line + "\x04\x04");
        expectRefusal({.in = ended.in()}, message);
    }
}

// In raw mode a terminal hands over each byte as typed: Enter is a carriage
// return, Ctrl-J the line feed, and Ctrl-D a byte. A line ended with Enter
// alone waits for the byte after it, as does a refused line for its line
// feed; such a run is killed soon (status 137) with nothing written.
TEST(BadSubstrings, TypedAtATerminalInRawMode)
{
    const common::LeftOut leftOut;
    const struct {
        const char* what;
        std::string keys;
        std::string out;
        std::string err;
        int status;
    } cases[] = {
        {"Enter alone", "BAAC\r", "", "", 137},
        {"Ctrl-J", "BAAC\n", answer(2), "", 0},
        {"Enter and Ctrl-J", "BAAC\r\n", answer(2), "", 0},
        {"Enter and another byte", "BAAC\rA\n", "", notCapital(5), 1},
        {"a refused line before its Ctrl-J", "BAAC\rA", "", "", 137},
        {"Ctrl-D", "AB\x04\n", "", notCapital(3), 1},
    };
    const std::string missing = common::noTerminal();
    for (const auto& c : cases) {
        if (!missing.empty()) {
            common::LeftOut::row(std::string(c.what) + ", typed at a terminal in raw mode",
                                 missing);
            continue;
        }
        SCOPED_TRACE(c.what);
        const Typed terminal("raw");
        terminal.type(c.keys);
        // A run that should wait is given a second, one that answers the
        // patience of every run that could wait.
        const int patience = c.status == 137 ? 1000 : common::kPatienceMs;
        const blackbox::Result r = run(program(), {.in = terminal.in(), .timeout_ms = patience});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// A read that fails is a read failure wherever it falls, also when it comes
// in the look past a carriage return. strace makes the second read of the
// input file fail, after the first has brought all its bytes, and touches no
// other read.
#ifdef HOST_TOOLS
TEST(BadSubstrings, ReadFailingAfterTheFirstBytesIsReported)
{
    const common::LeftOut leftOut;
    const std::string strace = common::tool("strace");
    if (strace.empty()) {
        common::LeftOut::row("every read made to fail", "strace not found");
        return;
    }
    for (const char* input : {"AB", "AB\r", "ABC\r", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(input));
        const common::ScratchFile file(input);
        const blackbox::Fd in = blackbox::open(file.path(), O_RDONLY);
        expectRefusal({.args = {"-o", "/dev/null", "-P", file.path(), "-e",
                                "inject=read:error=EIO:when=2", program()},
                       .in = in.get()},
                      readError(EIO), strace);
    }
}
#endif
#endif

}  // namespace
