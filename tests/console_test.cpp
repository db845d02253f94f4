// SPDX-License-Identifier: MIT
// bad-substrings at a Windows console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "blackbox.hpp"
#include "common.hpp"

namespace {

std::string program()
{
    return common::program("bad-substrings");
}

std::string answer(int count)
{
    return "Broj losih podstringova je: " + std::to_string(count) + common::kNewline;
}

// Keys typed at this process's console, which a program started with it as
// standard input reads as a user's typing. wine gives a program a console
// where it runs on a terminal.
class Console {
public:
    Console()
    {
        const HANDLE h =
            CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD mode = 0;
        if (h == INVALID_HANDLE_VALUE || GetConsoleMode(h, &mode) == 0) {
            if (h != INVALID_HANDLE_VALUE) {
                CloseHandle(h);
            }
            throw std::runtime_error("no console: run this test at one");
        }
        // Nothing that an earlier test left typed there.
        FlushConsoleInputBuffer(h);
        in_ = blackbox::Fd(_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY));
    }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Each key pressed and let go; Enter is '\r'.
    void type(const std::string& keys) const
    {
        std::vector<INPUT_RECORD> events;
        for (const char c : keys) {
            for (const BOOL down : {TRUE, FALSE}) {
                INPUT_RECORD e{};
                e.EventType = KEY_EVENT;
                e.Event.KeyEvent.bKeyDown = down;
                e.Event.KeyEvent.wRepeatCount = 1;
                e.Event.KeyEvent.uChar.AsciiChar = c;
                e.Event.KeyEvent.wVirtualKeyCode = c == '\r' ? VK_RETURN : static_cast<WORD>(c);
                events.push_back(e);
            }
        }
        DWORD written = 0;
        const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(in_.get()));
        if (WriteConsoleInputA(h, events.data(), static_cast<DWORD>(events.size()), &written) ==
                0 ||
            written != events.size()) {
            throw std::runtime_error("cannot type at the console");
        }
    }
    int in() const
    {
        return in_.get();
    }

private:
    blackbox::Fd in_;
};

// At a console a line is typed and ended with Enter, and the program reads
// that line alone; a refused one to its end, so that the next reader gets
// none of it.
TEST(BadSubstrings, ReadsWhatIsTypedAtAConsole)
{
    const Console console;
    console.type("BAAC\rABcDEF\rABA\r");
    const std::string refused = common::message(
        "bad-substrings", std::string(common::kCharacter) + " 3 " + common::kNotCapital);
    const struct {
        const char* what;
        std::string out;
        std::string err;
    } runs[] = {
        {"a line", answer(2), ""},
        {"a refused line", "", refused},
        {"the line after it", answer(1), ""},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const blackbox::Result got = blackbox::run(program(), {.in = console.in()});
        EXPECT_EQ(got.out, r.out);
        EXPECT_EQ(got.err, r.err);
        EXPECT_EQ(got.status, r.err.empty() ? 0 : 1);
    }
}

// A refused line longer than the C library's buffer is read at the console
// to its end, so that none of it is left for the next reader, such as the
// shell, which gets the next line whole.
TEST(BadSubstrings, RefusedLineAtAConsoleIsReadToItsEnd)
{
    const Console console;
    const struct {
        const char* what;
        std::string line;
        std::string message;
    } cases[] = {
        {"10000 letters", std::string(10000, 'A'),
         common::message("bad-substrings", common::kLong)},
        {"a bad byte early in a long line", "ABc" + std::string(10000, 'A'),
         common::message("bad-substrings",
                         std::string(common::kCharacter) + " 3 " + common::kNotCapital)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        console.type(c.line + "\rABA\r");
        const blackbox::Result refused = blackbox::run(program(), {.in = console.in()});
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, c.message);
        EXPECT_EQ(refused.status, 1);
        const blackbox::Result next = blackbox::run(program(), {.in = console.in()});
        EXPECT_EQ(next.out, answer(1)) << "the next reader got some of the refused line";
        EXPECT_EQ(next.err, "");
        EXPECT_EQ(next.status, 0);
    }
}

// Started at a console without standard input, the program reports the
// read error, as it does elsewhere, and reads nothing typed there.
TEST(BadSubstrings, WithoutStandardInputAtAConsole)
{
    const Console console;
    console.type("ABA\r");
    const blackbox::Result r = blackbox::run(program(), {.in = blackbox::kClosed});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, common::message("bad-substrings", common::kReadFailed));
    EXPECT_EQ(r.status, 1);
    const blackbox::Result typed = blackbox::run(program(), {.in = console.in()});
    EXPECT_EQ(typed.out, answer(1)) << "the line typed was taken";
}

}  // namespace
