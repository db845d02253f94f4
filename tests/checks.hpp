// SPDX-License-Identifier: MIT
// Checks that hold alike for every program.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "blackbox.hpp"

namespace checks {

const char* const kWriteFailed = "greska pri pisanju izlaza";

// The message "<name>: <text>: <the C library's text for the error>".
inline std::string message(const std::string& name, const std::string& text, int error)
{
    return name + ": " + text + ": " + std::strerror(error) + "\n";
}

// A file of the given bytes in the tests' scratch directory, removed again
// when the test is done.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes = "")
        : path_(testing::TempDir() + "malibrojaci-XXXXXX")
    {
        const blackbox::Fd fd(mkstemp(path_.data()));
        if (fd.get() < 0) {
            throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
        }
        if (write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("cannot write " + path_);
        }
    }
    ~ScratchFile()
    {
        unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_;
};

// Whether strace is installed and can trace the program here, where it would
// make one system call fail on cue; a sandbox may forbid tracing.
inline bool straceWorks(const std::string& program)
{
    const std::string strace = STRACE;
    if (strace.empty()) {
        return false;
    }
    const blackbox::Result r = blackbox::run(strace, {.args = {"-o", "/dev/null", program}});
    return r.status == 0 && r.err.empty();
}

// A program that reads nothing writes the same output whatever its arguments
// and whatever is, or is not, on its standard input.
inline void expectSameOutputWhateverArgumentsAndInput(const std::string& program,
                                                      const std::string& out)
{
    const blackbox::Fd unreadable = blackbox::open("/dev/null", O_WRONLY);
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"arguments", {.args = {"4", "-h", "--help", ""}}},
        {"large input from a file", {.input = std::string(200000, 'x')}},
        {"standard input closed", {.in = blackbox::kClosed}},
        {"standard input unreadable", {.in = unreadable.get()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(program, c.how);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// The write end of a pipe whose reader has gone.
inline blackbox::Fd pipeWithoutReader()
{
    return blackbox::pipe().second;
}

// An answer that cannot be written is reported as "<name>: greska pri pisanju
// izlaza" on standard error, with the reason of the call that failed, and exit
// status 1. A write fails in the fprintf where the output is unbuffered, or a
// terminal that takes each line at once; elsewhere in the flush, or the close.
inline void expectFailedWriteReported(const std::string& program, const std::string& name,
                                      const std::string& input = "")
{
    struct Case {
        const char* what;
        std::string command;
        blackbox::Run how;
        int error;  // the reason given
    };
    const blackbox::Fd full = blackbox::open("/dev/full", O_WRONLY);
    const blackbox::Fd noReader = pipeWithoutReader();
    blackbox::Terminal terminal = blackbox::terminal();
    terminal.master = blackbox::Fd();  // hung up: every write to the slave side fails
    const std::string stdbuf = STDBUF;
    const bool strace = straceWorks(program);
    std::vector<Case> cases = {
        {"disk full", program, {.input = input, .out = full.get()}, ENOSPC},
        {"standard output closed", program, {.input = input, .out = blackbox::kClosed}, EBADF},
        {"reader gone, SIGPIPE ignored",
         program,
         {.input = input, .out = noReader.get(), .ignore_sigpipe = true},
         EPIPE},
        {"reader gone, SIGPIPE blocked",
         program,
         {.input = input, .out = noReader.get(), .block_sigpipe = true},
         EPIPE},
    };
    if (terminal.slave.get() >= 0) {
        cases.push_back({"terminal that has hung up",
                         program,
                         {.input = input, .out = terminal.slave.get()},
                         EIO});
    }
    if (!stdbuf.empty()) {
        cases.push_back({"unbuffered output, disk full",
                         stdbuf,
                         {.args = {"-o0", program}, .input = input, .out = full.get()},
                         ENOSPC});
    }
    // strace makes a call on the scratch file fail: the close, as on a network
    // file system that reports a full disk only there, and a write with error
    // number 1, as on a file sealed against writing.
    const ScratchFile file;
    const blackbox::Fd output = blackbox::open(file.path(), O_WRONLY);
    const struct {
        const char* what;
        const char* inject;
        int error;
    } injected[] = {
        {"close fails", "inject=close:error=ENOSPC", ENOSPC},
        {"write not permitted", "inject=write:error=EPERM", EPERM},
    };
    if (strace) {
        for (const auto& i : injected) {
            cases.push_back(
                {i.what,
                 STRACE,
                 {.args = {"-o", "/dev/null", "-P", file.path(), "-e", i.inject, program},
                  .input = input,
                  .out = output.get()},
                 i.error});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(c.command, c.how);
        EXPECT_EQ(r.err, message(name, kWriteFailed, c.error));
        EXPECT_EQ(r.status, 1);
    }
    if (terminal.slave.get() < 0 || stdbuf.empty() || !strace) {
        GTEST_SKIP() << (terminal.slave.get() < 0 ? "no pseudo-terminal here; " : "")
                     << (stdbuf.empty() ? "stdbuf not found; " : "")
                     << (strace ? "" : "strace not found or cannot trace here; ")
                     << "the other cases were tried";
    }
}

// Where the reader of a pipe has gone, the program's write raises SIGPIPE,
// whose default action ends it at once and silently, as usual on Unix.
inline void expectEndedBySigpipeWhenTheReaderHasGone(const std::string& program,
                                                     const std::string& input = "")
{
    const blackbox::Fd noReader = pipeWithoutReader();
    const blackbox::Result r = blackbox::run(program, {.input = input, .out = noReader.get()});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 128 + SIGPIPE);
}

// The manual page's DIAGNOSTICS lists exactly the messages given, one .It
// entry each, whose quoted texts are the message's fixed texts in order: the
// first after "<name>: ", as the program prints it.
inline void expectManualPageLists(const std::string& pagePath, const std::string& name,
                                  const std::vector<std::vector<std::string>>& messages)
{
    std::ifstream page(pagePath);
    ASSERT_TRUE(page) << "cannot read " << pagePath;
    std::vector<std::vector<std::string>> listed;
    bool diagnostics = false;
    std::string line;
    while (std::getline(page, line)) {
        if (line.rfind(".Sh ", 0) == 0) {
            diagnostics = line == ".Sh DIAGNOSTICS";
        } else if (diagnostics && line.rfind(".It ", 0) == 0) {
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
    std::vector<std::vector<std::string>> expected;
    for (std::vector<std::string> texts : messages) {
        texts.front() = name + ": " + texts.front();
        expected.push_back(texts);
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace checks
