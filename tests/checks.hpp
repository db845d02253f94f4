// SPDX-License-Identifier: MIT
// Checks that hold alike for every program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "blackbox.hpp"

namespace checks {

// A program that reads nothing writes the same output whatever its arguments
// and whatever is, or is not, on its standard input.
inline void expectSameOutputWhateverArgumentsAndInput(const std::string& program,
                                                      const std::string& out)
{
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"no arguments, no input", {}},
        {"arguments", {.args = {"4", "-h", "--help", ""}}},
        {"input waiting", {.input = "6 4 1 3\n1\n"}},
        {"large input from a file", {.input = std::string(200000, 'x')}},
        {"standard input closed", {.close_stdin = true}},
        {"standard input unreadable", {.stdin_path = "/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(program, c.how);
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

// An answer that cannot be written is reported as "<name>: ..." on standard
// error, with exit status 1. A failure may show in the final flush, or only
// in the stream's error flag: on a terminal a line break writes at once, and
// unbuffered output writes in every printf.
inline void expectFailedWriteReported(const std::string& program, const std::string& name,
                                      const std::string& input = "")
{
    struct Case {
        const char* what;
        std::string command;
        blackbox::Run how;
    };
    const int terminal = blackbox::hungUpTerminal();
    const int pipe = blackbox::pipeWithoutReader();
    const std::string stdbuf = STDBUF;
    std::vector<Case> cases = {
        {"disk full", program, {.input = input, .stdout_path = "/dev/full"}},
        {"standard output closed", program, {.input = input, .close_stdout = true}},
        {"reader gone, SIGPIPE ignored",
         program,
         {.input = input, .stdout_fd = pipe, .ignore_sigpipe = true}},
    };
    if (terminal != -1) {
        cases.push_back(
            {"terminal that has hung up", program, {.input = input, .stdout_fd = terminal}});
    }
    if (!stdbuf.empty()) {
        cases.push_back({"unbuffered output, disk full",
                         stdbuf,
                         {.args = {"-o0", program}, .input = input, .stdout_path = "/dev/full"}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(c.command, c.how);
        EXPECT_EQ(r.err, name + ": greska pri pisanju izlaza\n");
        EXPECT_EQ(r.status, 1);
    }
    close(pipe);
    if (terminal != -1) {
        close(terminal);
    }
    if (terminal == -1 || stdbuf.empty()) {
        GTEST_SKIP() << (terminal == -1 ? "no pseudo-terminal here; " : "")
                     << (stdbuf.empty() ? "stdbuf not found; " : "")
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

// One message that a manual page lists under DIAGNOSTICS, as its .It line
// gives it: quoted text stands for itself, and an argument (Ar N) for a
// number. In the form, a line feed, which no message holds, marks where the
// number goes.
struct Listed {
    std::string text;
    std::string form;
};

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
        Listed l;
        std::string word;
        bool argument = false;
        while (words >> std::ws && !words.eof()) {
            const bool quoted = words.peek() == '"';
            words >> std::quoted(word);
            if (!quoted && !argument) {
                argument = word == "Ar";  // other macros only set the type face
                continue;
            }
            if (!l.text.empty()) {
                l.text += ' ';
                l.form += ' ';
            }
            l.text += word;
            if (argument) {
                l.form += '\n';
            } else {
                l.form += word;
            }
            argument = false;
        }
        listed.push_back(l);
    }
    return listed;
}

// Whether the message is the form with a number where it has a line feed.
inline bool matches(const std::string& message, const std::string& form)
{
    std::size_t m = 0;
    for (const char c : form) {
        if (c != '\n') {
            if (m == message.size() || message[m] != c) {
                return false;
            }
            m++;
            continue;
        }
        const std::size_t digits = m;
        while (m < message.size() && message[m] >= '0' && message[m] <= '9') {
            m++;
        }
        if (m == digits) {
            return false;
        }
    }
    return m == message.size();
}

// The manual page names the program with a description that whatis shows
// whole, has an EXIT STATUS and a SEE ALSO, and lists under DIAGNOSTICS
// exactly the messages that the runs make the program print.
inline void expectManualPageListsEveryMessage(const std::string& page_path,
                                              const std::string& program, const std::string& name,
                                              const std::vector<blackbox::Run>& refusals)
{
    std::ifstream file(page_path);
    ASSERT_TRUE(file) << "cannot read " << page_path;
    std::stringstream page;
    page << file.rdbuf();
    EXPECT_NE(page.str().find("\n.Nm " + name + "\n"), std::string::npos);
    EXPECT_NE(page.str().find("\n.Sh EXIT STATUS\n"), std::string::npos);
    EXPECT_NE(page.str().find("\n.Sh SEE ALSO\n"), std::string::npos);
    // whatis shows the description after the name and section, and cuts it
    // at 80 columns: 57 characters are left for it.
    const std::size_t nd = page.str().find("\n.Nd ");
    ASSERT_NE(nd, std::string::npos);
    const std::size_t nd_end = page.str().find('\n', nd + 1);
    EXPECT_LE(nd_end - nd - 5, 57U)
        << "too long for whatis: " << page.str().substr(nd, nd_end - nd);

    const std::vector<Listed> listed = listedMessages(page);
    std::vector<bool> printed(listed.size(), false);
    for (const blackbox::Run& how : refusals) {
        const blackbox::Result r = blackbox::run(program, how);
        ASSERT_EQ(r.status, 1) << r.err;
        const std::string message = r.err.substr(0, r.err.find('\n'));
        const auto match = [&message](const Listed& l) { return matches(message, l.form); };
        const auto found = std::find_if(listed.begin(), listed.end(), match);
        EXPECT_NE(found, listed.end()) << "the page does not list: " << message;
        if (found != listed.end()) {
            printed[static_cast<std::size_t>(found - listed.begin())] = true;
        }
    }
    for (std::size_t i = 0; i < listed.size(); i++) {
        EXPECT_TRUE(printed[i]) << "no run printed the listed message: " << listed[i].text;
    }
}

}  // namespace checks
