// Checks that hold alike for every program.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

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
// error, with exit status 1. On a terminal, standard output is line buffered,
// so a line break writes at once, and a failure there shows only in the
// stream's error flag, not in a later flush.
inline void expectFailedWriteReported(const std::string& program, const std::string& name,
                                      const std::string& input = "")
{
    struct Case {
        const char* what;
        blackbox::Run how;
    };
    std::vector<Case> cases = {
        {"disk full", {.input = input, .stdout_path = "/dev/full"}},
        {"standard output closed", {.input = input, .close_stdout = true}},
    };
    const int terminal = blackbox::hungUpTerminal();
    if (terminal != -1) {
        cases.push_back({"terminal that has hung up", {.input = input, .stdout_fd = terminal}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = blackbox::run(program, c.how);
        EXPECT_EQ(r.err, name + ": greska pri pisanju izlaza\n");
        EXPECT_EQ(r.status, 1);
    }
    if (terminal == -1) {
        GTEST_SKIP() << "no pseudo-terminal here, so a hung-up terminal was not tried";
    }
    close(terminal);
}

}  // namespace checks
