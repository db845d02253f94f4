// SPDX-License-Identifier: MIT
// Checks that hold alike for every program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "blackbox.hpp"

namespace checks {

// The message "<name>: <text>", with ": " and the C library's text for the
// error after it, if there is one.
inline std::string message(const std::string& name, const std::string& text, int error = 0)
{
    return name + ": " + text + (error != 0 ? std::string(": ") + std::strerror(error) : "") + "\n";
}

// A file of the given bytes in the tests' scratch directory, removed again
// when the test is done.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes = "")
        : path_(testing::TempDir() + "malibrojaci-XXXXXX")
    {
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
    const int unreadable = blackbox::writeOnly();
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"no arguments, no input", {}},
        {"arguments", {.args = {"4", "-h", "--help", ""}}},
        {"large input from a file", {.input = std::string(200000, 'x')}},
        {"standard input closed", {.close_stdin = true}},
        {"standard input unreadable", {.stdin_fd = unreadable}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(program, c.how);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    close(unreadable);
}

// An answer that cannot be written is reported as "<name>: greska pri pisanju
// izlaza" on standard error, with exit status 1. Where a flush or the close
// of standard output fails, the C library's reason follows. Where a write
// failed before, which shows only in the stream's error flag, none does:
// unbuffered output writes in every printf, and on a terminal a line break
// writes at once, so only an answer without one fails at the close there.
inline void expectFailedWriteReported(const std::string& program, const std::string& name,
                                      const std::string& input = "")
{
    struct Case {
        const char* what;
        std::string command;
        blackbox::Run how;
        int error;  // the reason given, if not 0
    };
    const int terminal = blackbox::hungUpTerminal();
    const int pipe = blackbox::pipeWithoutReader();
    const ScratchFile file;
    const std::string stdbuf = STDBUF;
    const bool strace = straceWorks(program);
    std::vector<Case> cases = {
        {"disk full", program, {.input = input, .stdout_path = "/dev/full"}, ENOSPC},
        {"standard output closed", program, {.input = input, .close_stdout = true}, EBADF},
        {"reader gone, SIGPIPE ignored",
         program,
         {.input = input, .stdout_fd = pipe, .ignore_sigpipe = true},
         EPIPE},
        {"reader gone, SIGPIPE blocked",
         program,
         {.input = input, .stdout_fd = pipe, .block_sigpipe = true},
         EPIPE},
    };
    if (terminal != -1) {
        const std::string answer = blackbox::run(program, {.input = input}).out;
        const bool lineBreakLast = !answer.empty() && answer.back() == '\n';
        cases.push_back({"terminal that has hung up",
                         program,
                         {.input = input, .stdout_fd = terminal},
                         lineBreakLast ? 0 : EIO});
    }
    if (!stdbuf.empty()) {
        cases.push_back({"unbuffered output, disk full",
                         stdbuf,
                         {.args = {"-o0", program}, .input = input, .stdout_path = "/dev/full"},
                         0});
    }
    // As on a network file system that reports a full disk only at close.
    if (strace) {
        cases.push_back({"close fails",
                         STRACE,
                         {.args = {"-o", "/dev/null", "-P", file.path(), "-e",
                                   "inject=close:error=ENOSPC", program},
                          .input = input,
                          .stdout_path = file.path()},
                         ENOSPC});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(c.command, c.how);
        EXPECT_EQ(r.err, message(name, "greska pri pisanju izlaza", c.error));
        EXPECT_EQ(r.status, 1);
    }
    close(pipe);
    if (terminal != -1) {
        close(terminal);
    }
    if (terminal == -1 || stdbuf.empty() || !strace) {
        GTEST_SKIP() << (terminal == -1 ? "no pseudo-terminal here; " : "")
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
    const int pipe = blackbox::pipeWithoutReader();
    const blackbox::Result r = blackbox::run(program, {.input = input, .stdout_fd = pipe});
    close(pipe);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 128 + SIGPIPE);
}

// The messages that a manual page lists under DIAGNOSTICS, each as its .It
// line gives it, and as a regular expression that matches the message in
// that form alone. Quoted text and punctuation stand for themselves, "Ar N"
// for a number, and "Ar reason" for the C library's text for an error, which
// holds no colon and starts with no blank. "Op" makes the rest of the line
// optional, and "Ns" leaves out the blank that otherwise comes between two
// parts. Other macros only set the type face.
struct Listed {
    std::string line;
    std::regex form;
};

inline std::string escaped(const std::string& text)
{
    std::string e;
    for (const char c : text) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) {
            e += '\\';
        }
        e += c;
    }
    return e;
}

inline std::vector<Listed> listedMessages(std::istream& page)
{
    std::vector<Listed> listed;
    bool diagnostics = false;
    std::string line;
    while (std::getline(page, line)) {
        if (line.rfind(".Sh ", 0) == 0) {
            diagnostics = line == ".Sh DIAGNOSTICS";
        }
        if (!diagnostics || line.rfind(".It ", 0) != 0) {
            continue;
        }
        std::istringstream words(line.substr(4));
        std::string form;
        std::string closing;
        bool blank = false;  // whether a blank comes before the next part
        const auto part = [&form, &blank](const std::string& pattern) {
            form += (blank ? " " : "") + pattern;
            blank = true;
        };
        std::string word;
        while (words >> std::ws && !words.eof()) {
            const bool quoted = words.peek() == '"';
            words >> std::quoted(word);
            if (quoted || !std::regex_match(word, std::regex("[A-Z][a-z]"))) {
                part(escaped(word));  // text, or punctuation
            } else if (word == "Ar") {
                words >> word;
                part(word == "N" ? "[0-9]+" : word == "reason" ? "[^: ][^:]*" : escaped(word));
            } else if (word == "Ns") {
                blank = false;
            } else if (word == "Op") {
                form += "(?:";
                closing += ")?";
            }
        }
        listed.push_back({line, std::regex(form + closing)});
    }
    return listed;
}

// The manual page lists under DIAGNOSTICS exactly the messages that the runs
// make the program print: each message printed matches a listed form, and
// each form is matched by some message.
inline void expectManualPageListsEveryMessage(const std::string& page_path,
                                              const std::string& program,
                                              const std::vector<blackbox::Run>& runs)
{
    std::ifstream page(page_path);
    ASSERT_TRUE(page) << "cannot read " << page_path;
    const std::vector<Listed> listed = listedMessages(page);
    std::vector<bool> printed(listed.size(), false);
    for (const blackbox::Run& how : runs) {
        const blackbox::Result r = blackbox::run(program, how);
        ASSERT_EQ(r.status, 1) << r.err;
        const std::string message = r.err.substr(0, r.err.find('\n'));
        const auto match = [&message](const Listed& l) {
            return std::regex_match(message, l.form);
        };
        const auto found = std::find_if(listed.begin(), listed.end(), match);
        EXPECT_NE(found, listed.end()) << "the page does not list: " << message;
        if (found != listed.end()) {
            printed[static_cast<std::size_t>(found - listed.begin())] = true;
        }
    }
    for (std::size_t i = 0; i < listed.size(); i++) {
        EXPECT_TRUE(printed[i]) << "no run printed the listed message: " << listed[i].line;
    }
}

}  // namespace checks
