// SPDX-License-Identifier: MIT
// What holds alike for every program: its answer, its arguments ignored, a
// failed write reported, the signals that end it, and its page.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "blackbox.hpp"
#include "common.hpp"

#ifndef _WIN32
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#endif

namespace {

using common::kNewline;
using common::message;

struct Program {
    std::string name;
    std::string input;                               // standard input of each run here
    std::string answer;                              // to it, with "\n" for each line break
    std::vector<std::vector<std::string>> messages;  // the fixed texts of each message
    bool readsInput;

    std::string path() const
    {
        return common::program(name);
    }
    // The answer as written, with the platform's line breaks.
    std::string written() const
    {
        std::string s;
        for (const char c : answer) {
            s += c == '\n' ? std::string(kNewline) : std::string(1, c);
        }
        return s;
    }
};

// A row is shown by its program's name.
void PrintTo(const Program& p, std::ostream* os)
{
    *os << p.name;
}

// The table, made on first use, as the tests are listed.
const std::vector<Program>& programs()
{
    static const std::vector<Program> table = {
        {"single-value", "", "Trazeni element je: 6\n", {{common::kWriteFailed}}, false},
        {"bad-substrings",
         "ABA\n",
         "Broj losih podstringova je: 1\n",
         {{common::kLong},
          {common::kCharacter, common::kNotCapital},
          {common::kReadFailed},
          {common::kWriteFailed}},
         true},
        // Every side followed by one blank, and no line break after the last.
        {"square-cuts", "", "5 5 3 2 1 1 ", {{common::kWriteFailed}}, false},
    };
    return table;
}

std::string nameOf(const testing::TestParamInfo<Program>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

class EveryProgram : public testing::TestWithParam<Program> {};
class ProgramReadingNothing : public testing::TestWithParam<Program> {};

INSTANTIATE_TEST_SUITE_P(, EveryProgram, testing::ValuesIn(programs()), nameOf);
INSTANTIATE_TEST_SUITE_P(, ProgramReadingNothing, testing::ValuesIn([] {
                             std::vector<Program> none;
                             for (const Program& p : programs()) {
                                 if (!p.readsInput) {
                                     none.push_back(p);
                                 }
                             }
                             return none;
                         }()),
                         nameOf);

// A program added to the build has a row in the table. The build names its
// programs in PROGRAMS, separated by commas.
TEST(Programs, EachBuiltProgramIsInTheTable)
{
    std::vector<std::string> built;
    std::istringstream list(PROGRAMS);
    for (std::string name; std::getline(list, name, ',');) {
        built.push_back(name);
    }
    std::vector<std::string> tested;
    for (const Program& p : programs()) {
        tested.push_back(p.name);
    }
    std::sort(built.begin(), built.end());
    std::sort(tested.begin(), tested.end());
    EXPECT_EQ(tested, built);
}

TEST_P(EveryProgram, WritesItsAnswer)
{
    const Program& p = GetParam();
    // Arguments change nothing: not even a line of capital letters with
    // another count than the input's.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"4", "-h", "--help", ""},
          std::vector<std::string>{"AAAA", "ABC", "-h"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const blackbox::Result r = blackbox::run(p.path(), {.args = args, .input = p.input});
        EXPECT_EQ(r.out, p.written());
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

#ifndef _WIN32
// The variables set in this process while the object lives, for the
// programs that it starts; those it had are put back.
class EnvironmentHere {
public:
    explicit EnvironmentHere(const std::vector<std::pair<std::string, std::string>>& variables)
    {
        for (const auto& [name, value] : variables) {
            const char* had = std::getenv(name.c_str());
            had_.emplace_back(name,
                              had != nullptr ? std::optional<std::string>(had) : std::nullopt);
            EXPECT_EQ(setenv(name.c_str(), value.c_str(), 1), 0) << name;
        }
    }
    ~EnvironmentHere()
    {
        for (const auto& [name, had] : had_) {
            (void)(had ? setenv(name.c_str(), had->c_str(), 1) : unsetenv(name.c_str()));
        }
    }
    EnvironmentHere(const EnvironmentHere&) = delete;
    EnvironmentHere& operator=(const EnvironmentHere&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> had_;
};
#endif

// What users type as arguments, such as an option that other programs take,
// changes nothing: each run gives the exact output, error output and status
// of the same run without arguments, for the answer and for each message.
// Nor do the variables of the environment that programs commonly read.
TEST_P(EveryProgram, ArgumentsChangeNothing)
{
    const Program& p = GetParam();
    const common::ScratchFile file;
    const blackbox::Fd readOnly = blackbox::open(file.path(), O_RDONLY);
    const struct {
        const char* what;
        blackbox::Run how;
    } runs[] = {
        {"its input", {.input = p.input}},
        {"a refused line", {.input = "ABcD\n"}},
        {"a line too long", {.input = std::string(60, 'A') + "\n"}},
        {"standard input closed", {.in = blackbox::kClosed}},
        {"standard output not writable", {.input = p.input, .out = readOnly.get()}},
    };
    std::vector<std::string> many(1000, "--help");
    for (std::size_t i = 1; i < many.size(); i += 2) {
        many[i] = "AAA";
    }
    const std::vector<std::vector<std::string>> argumentLists = {
        {"--help"}, {"--version"}, {"-h"},  {"-"},        {"-v"}, {"--"},
        {""},       {"", ""},      {"ABA"}, {"-", "ABA"}, many,
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        const blackbox::Result alone = blackbox::run(p.path(), r.how);
        for (const std::vector<std::string>& args : argumentLists) {
            SCOPED_TRACE(args.size() > 10 ? std::to_string(args.size()) + " arguments"
                                          : testing::PrintToString(args));
            blackbox::Run how = r.how;
            how.args = args;
            const blackbox::Result given = blackbox::run(p.path(), how);
            EXPECT_EQ(given.out, alone.out);
            EXPECT_EQ(given.err, alone.err);
            EXPECT_EQ(given.status, alone.status);
        }
#ifndef _WIN32
        const struct {
            const char* what;
            std::vector<std::pair<std::string, std::string>> variables;
        } environments[] = {
            {"a locale of its own language",
             {{"LANG", "sr_RS.UTF-8"}, {"LC_ALL", "sr_RS.UTF-8"}, {"LANGUAGE", "sr"}}},
            {"the variables of a shell and terminal",
             {{"POSIXLY_CORRECT", "1"}, {"TERM", "dumb"}, {"COLUMNS", "20"}, {"TZ", "UTC"}}},
        };
        for (const auto& e : environments) {
            SCOPED_TRACE(e.what);
            const EnvironmentHere here(e.variables);
            const blackbox::Result given = blackbox::run(p.path(), r.how);
            EXPECT_EQ(given.out, alone.out);
            EXPECT_EQ(given.err, alone.err);
            EXPECT_EQ(given.status, alone.status);
        }
#endif
    }
}

// Whatever its standard input is, the program answers as without it, and
// leaves every byte of it unread for the next reader: also of a pipe whose
// writer is still there, where a read past what the pipe holds would wait.
TEST_P(ProgramReadingNothing, InputChangesNothing)
{
    const Program& p = GetParam();
    const std::string large(200000, 'x');
    const common::ScratchFile file(large);
    const blackbox::Fd inFile = blackbox::open(file.path(), O_RDONLY);
    // More than a block, so that one block read is missed too, and less than
    // a pipe holds.
    const std::string held = "ABA\n" + std::string(10000, 'x') + "\n";
    auto [inPipe, writer] = blackbox::pipe(held.size());
    blackbox::write(writer.get(), held);
    const common::ScratchFile empty;
    const blackbox::Fd unreadable = blackbox::open(empty.path(), O_WRONLY);
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"large input", {.in = inFile.get()}},
        {"a pipe whose writer stays", {.in = inPipe.get(), .timeout_ms = common::kPatienceMs}},
        {"standard input closed", {.in = blackbox::kClosed}},
        {"standard input unreadable", {.in = unreadable.get()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(p.path(), c.how);
        EXPECT_EQ(r.out, p.written());
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    writer = blackbox::Fd();
    EXPECT_EQ(blackbox::rest(inFile.get()).size(), large.size()) << "bytes left in the file";
    EXPECT_EQ(blackbox::rest(inPipe.get()).size(), held.size()) << "bytes left in the pipe";
}

// An answer that cannot be written is reported as "<name>: greska pri pisanju
// izlaza" on standard error, with the reason of the call that failed, and
// exit status 1. A write fails in the fprintf where the output is unbuffered
// (stdbuf -o0), or a terminal that takes each line at once; elsewhere in the
// flush, or the close. strace makes a call on a scratch file fail: the close,
// as on a network file system that reports a full disk only there, and a
// write with error number 1, as on a file sealed against writing; those
// cases alone need it.
TEST_P(EveryProgram, FailedWriteIsReported)
{
    const Program& p = GetParam();
    const common::LeftOut leftOut;
    struct Case {
        const char* what;
        blackbox::Run how;
        int error;                         // the reason given
        std::vector<std::string> command;  // that runs the program, if any
    };
    const common::ScratchFile file;
    const blackbox::Fd readOnly = blackbox::open(file.path(), O_RDONLY);
    std::vector<Case> cases = {
        {"standard output closed", {.input = p.input, .out = blackbox::kClosed}, EBADF},
        {"standard output open for reading only", {.input = p.input, .out = readOnly.get()}, EBADF},
    };
    const blackbox::Fd full = common::device("/dev/full", O_WRONLY);
    if (full.get() >= 0) {
        cases.push_back({"disk full", {.input = p.input, .out = full.get()}, ENOSPC});
    } else {
        common::LeftOut::row("disk full", "no /dev/full here");
    }
#ifdef _WIN32
    // msvcrt gives a write to a pipe whose reader has gone EINVAL.
    const blackbox::Fd noReader = blackbox::pipe().second;
    cases.push_back({"reader gone", {.input = p.input, .out = noReader.get()}, EINVAL});
#else
    const blackbox::Fd noReader = blackbox::pipe().second;
    cases.push_back({"reader gone, SIGPIPE ignored",
                     {.input = p.input, .out = noReader.get(), .ignore = {SIGPIPE}},
                     EPIPE});
    cases.push_back({"reader gone, SIGPIPE blocked",
                     {.input = p.input, .out = noReader.get(), .block = {SIGPIPE}},
                     EPIPE});
    blackbox::Terminal terminal = blackbox::terminal();
    if (terminal.slave.get() >= 0) {
        terminal.master = blackbox::Fd();  // hung up: every write to the slave side fails
        cases.push_back(
            {"terminal that has hung up", {.input = p.input, .out = terminal.slave.get()}, EIO});
    } else {
        common::LeftOut::row("terminal that has hung up",
                             "no pseudo-terminal here (" + terminal.error + ")");
    }
#endif
#ifdef HOST_TOOLS
    const blackbox::Fd output = blackbox::open(file.path(), O_WRONLY);
    const std::string stdbuf = common::tool("stdbuf");
    if (stdbuf.empty() || full.get() < 0) {
        common::LeftOut::row("unbuffered output, disk full",
                             stdbuf.empty() ? "stdbuf not found" : "no /dev/full here");
    } else {
        cases.push_back({"unbuffered output, disk full",
                         {.input = p.input, .out = full.get()},
                         ENOSPC,
                         {stdbuf, "-o0"}});
    }
    const std::string strace = common::tool("strace");
    if (strace.empty()) {
        common::LeftOut::row("close fails", "strace not found");
        common::LeftOut::row("write not permitted", "strace not found");
    } else {
        cases.push_back(
            {"close fails",
             {.input = p.input, .out = output.get()},
             ENOSPC,
             {strace, "-o", "/dev/null", "-P", file.path(), "-e", "inject=close:error=ENOSPC"}});
        cases.push_back(
            {"write not permitted",
             {.input = p.input, .out = output.get()},
             EPERM,
             {strace, "-o", "/dev/null", "-P", file.path(), "-e", "inject=write:error=EPERM"}});
    }
#endif
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string command = p.path();
        if (!c.command.empty()) {
            command = c.command.front();
            c.how.args.assign(c.command.begin() + 1, c.command.end());
            c.how.args.push_back(p.path());
        }
        const blackbox::Result r = blackbox::run(command, c.how);
        EXPECT_EQ(r.err, message(p.name, common::kWriteFailed, c.error));
        EXPECT_EQ(r.status, 1);
    }
}

// The page names the program with a description that whatis shows whole (it
// cuts at 80 columns, which leaves 57 after the name and section), says its
// exit status, names the other programs under SEE ALSO, and its DIAGNOSTICS
// lists exactly the messages, one .It entry each, whose quoted texts are the
// message's fixed texts in order: the first after "<name>: ", as the program
// prints it. The page is the one installed beside the program, where there
// is one.
TEST_P(EveryProgram, ManualPage)
{
    const Program& p = GetParam();
    const common::Page found = common::page(p.name);
    ASSERT_EQ(found.error, "") << found.path;
    std::istringstream page(found.text);
    std::vector<std::pair<std::string, std::string>> lines;  // each with its section
    std::vector<std::vector<std::string>> listed;
    std::string section;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".Sh ", 0) == 0) {
            section = line.substr(4);
        }
        lines.emplace_back(section, line);
        if (section == "DIAGNOSTICS" && line.rfind(".It ", 0) == 0) {
            // The texts between the pairs of double quotes.
            std::vector<std::string> texts;
            for (std::size_t open = line.find('"'); open != std::string::npos;) {
                const std::size_t close = line.find('"', open + 1);
                texts.push_back(line.substr(open + 1, close - open - 1));
                open = close == std::string::npos ? close : line.find('"', close + 1);
            }
            listed.push_back(texts);
        }
    }
    const auto has = [&lines](const std::string& in, const std::string& line) {
        return std::find(lines.begin(), lines.end(), std::make_pair(in, line)) != lines.end();
    };
    EXPECT_TRUE(has("NAME", ".Nm " + p.name));
    const auto description = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        return l.first == "NAME" && l.second.rfind(".Nd ", 0) == 0;
    });
    ASSERT_NE(description, lines.end());
    EXPECT_LE(description->second.size() - 4, 57U) << description->second;
    EXPECT_TRUE(has("EXIT STATUS", ".Sh EXIT STATUS"));
    for (const Program& other : programs()) {
        if (other.name != p.name) {
            EXPECT_TRUE(has("SEE ALSO", ".Xr " + other.name + " 1 ,") ||
                        has("SEE ALSO", ".Xr " + other.name + " 1"))
                << "no " << other.name << " in SEE ALSO";
        }
    }
    std::vector<std::vector<std::string>> expected = p.messages;
    for (std::vector<std::string>& texts : expected) {
        texts.front() = p.name + ": " + texts.front();
    }
    EXPECT_EQ(listed, expected);
}

#ifndef _WIN32
// A pseudo-terminal whose output processing is off, so that what a program
// writes to the slave side is read at the master side byte for byte.
blackbox::Terminal plainTerminal()
{
    blackbox::Terminal t = blackbox::terminal();
    termios modes{};
    if (t.slave.get() >= 0 && tcgetattr(t.slave.get(), &modes) == 0) {
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        EXPECT_EQ(tcsetattr(t.slave.get(), TCSANOW, &modes), 0);
    }
    return t;
}

// What the terminal shows: the bytes written to it, waited for up to the
// length expected, and then any that follow soon after.
std::string shownOn(const blackbox::Terminal& t, std::size_t expected)
{
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const bool more = got.size() < expected && std::chrono::steady_clock::now() < deadline;
        pollfd ready{t.master.get(), POLLIN, 0};
        if (poll(&ready, 1, more ? 100 : 20) != 1) {
            if (more) {
                continue;
            }
            return got;
        }
        char buf[4096];
        const ssize_t n = read(t.master.get(), buf, sizeof buf);
        if (n <= 0) {
            return got;
        }
        got.append(buf, static_cast<std::size_t>(n));
    }
}

// Standard output and standard error on terminals, as users run the
// programs most: the answer and each message are the same bytes as on a
// file, with nothing added or left out.
TEST_P(EveryProgram, WritesTheSameToATerminal)
{
    const Program& p = GetParam();
    const common::LeftOut leftOut;
    const std::string refused = p.name + ": " + common::kCharacter + " 3 " + common::kNotCapital;
    struct Case {
        const char* what;
        blackbox::Run how;
        std::string out;
        std::string err;
        int status;
        bool hungUp = false;  // the terminal of standard output has hung up
    };
    std::vector<Case> cases = {
        {"its answer", {.input = p.input}, p.written(), "", 0},
        {"the message of a failed write",
         {.input = p.input},
         "",
         message(p.name, common::kWriteFailed, EIO),
         1,
         true},
    };
    if (p.readsInput) {
        cases.push_back({"a refusal", {.input = "ABcD\n"}, "", refused + kNewline, 1});
        cases.push_back({"a line too long",
                         {.input = std::string(60, 'A') + "\n"},
                         "",
                         message(p.name, common::kLong),
                         1});
        cases.push_back({"a failed read",
                         {.in = blackbox::kClosed},
                         "",
                         message(p.name, common::kReadFailed, EBADF),
                         1});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        blackbox::Terminal out = plainTerminal();
        const blackbox::Terminal err = plainTerminal();
        if (err.slave.get() < 0 || out.slave.get() < 0) {
            common::LeftOut::row(
                std::string(c.what) + " on a terminal",
                "no pseudo-terminal here (" + (out.error.empty() ? err.error : out.error) + ")");
            continue;
        }
        if (c.hungUp) {
            out.master = blackbox::Fd();
        }
        c.how.out = out.slave.get();
        c.how.err = err.slave.get();
        const blackbox::Result r = blackbox::run(p.path(), c.how);
        EXPECT_EQ(c.hungUp ? "" : shownOn(out, c.out.size()), c.out);
        EXPECT_EQ(shownOn(err, c.err.size()), c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// SIGPIPE ignored or blocked in this process while the object lives, as a
// parent may leave it to the tests.
class SigpipeHere {
public:
    explicit SigpipeHere(const std::string& state)
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        EXPECT_EQ(sigaction(SIGPIPE, state == "ignored" ? &ignore : nullptr, &action_), 0);
        EXPECT_EQ(sigprocmask(state == "blocked" ? SIG_BLOCK : SIG_UNBLOCK, &pipe, &mask_), 0);
    }
    ~SigpipeHere()
    {
        (void)sigaction(SIGPIPE, &action_, nullptr);
        (void)sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }
    SigpipeHere(const SigpipeHere&) = delete;
    SigpipeHere& operator=(const SigpipeHere&) = delete;

private:
    struct sigaction action_ {};
    sigset_t mask_{};
};

// Where the reader of its output or of its error output has gone, a write
// there raises SIGPIPE, whose default action ends the program at once and
// silently, as usual on Unix; also where the tests' own process ignores or
// blocks it, as a program starts with it at its default and unblocked.
TEST_P(EveryProgram, EndedBySigpipeWhenTheReaderHasGone)
{
    const Program& p = GetParam();
    const common::LeftOut leftOut;
    const blackbox::Fd noReader = blackbox::pipe().second;
    const blackbox::Fd full = common::device("/dev/full", O_WRONLY);
    if (full.get() < 0) {
        common::LeftOut::row("the message on a pipe whose reader has gone", "no /dev/full here");
    }
    for (const char* state : {"at its default", "ignored", "blocked"}) {
        SCOPED_TRACE(std::string("SIGPIPE ") + state + " in the tests");
        const SigpipeHere here(state);
        const blackbox::Result r =
            blackbox::run(p.path(), {.input = p.input, .out = noReader.get()});
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 128 + SIGPIPE);

        // The answer fails on the full disk, and its message on the pipe.
        if (full.get() < 0) {
            continue;
        }
        EXPECT_EQ(
            blackbox::run(p.path(), {.input = p.input, .out = full.get(), .err = noReader.get()})
                .status,
            128 + SIGPIPE)
            << "with the reader of the error output gone";
    }
}

// A write over the file size limit raises SIGXFSZ, which ends the program;
// where it is ignored or blocked, the write fails and is reported.
TEST_P(EveryProgram, FileSizeLimit)
{
    const Program& p = GetParam();
    const blackbox::Result r = blackbox::run(p.path(), {.input = p.input, .file_size_limit = 0});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 128 + SIGXFSZ);

    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"SIGXFSZ ignored", {.input = p.input, .ignore = {SIGXFSZ}, .file_size_limit = 0}},
        {"SIGXFSZ blocked", {.input = p.input, .block = {SIGXFSZ}, .file_size_limit = 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message goes to a pipe, as a file would be over the limit too.
        auto [reader, writer] = blackbox::pipe();
        blackbox::Run how = c.how;
        how.err = writer.get();
        const blackbox::Result failed = blackbox::run(p.path(), how);
        writer = blackbox::Fd();
        EXPECT_EQ(blackbox::rest(reader.get()), message(p.name, common::kWriteFailed, EFBIG));
        EXPECT_EQ(failed.status, 1);
    }
}
#endif

}  // namespace
