#include <gtest/gtest.h>

#include "blackbox.hpp"

namespace {

using blackbox::run;

constexpr const char* kAnswer = "Trazeni element je: 6\n";

TEST(SingleValue, PrintsTheFirstValueThatOccursOnce)
{
    const blackbox::Result r = run(PROGRAM);
    EXPECT_EQ(r.out, kAnswer);
    EXPECT_EQ(r.out.size(), 22U);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(SingleValue, ArgumentsAndInputChangeNothing)
{
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"arguments", {.args = {"4", "-h", "--help", ""}}},
        {"input waiting", {.input = "6 4 1 3\n1\n"}},
        {"input larger than a pipe holds", {.input = std::string(200000, 'x')}},
        {"standard input closed", {.close_stdin = true}},
        {"standard input unreadable", {.stdin_path = "/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = run(PROGRAM, c.how);
        EXPECT_EQ(r.out, kAnswer);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(SingleValue, FailedWriteIsReported)
{
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"disk full", {.stdout_path = "/dev/full"}},
        {"standard output closed", {.close_stdout = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = run(PROGRAM, c.how);
        EXPECT_EQ(r.err, "single-value: greska pri pisanju izlaza\n");
        EXPECT_EQ(r.status, 1);
    }
}

}  // namespace
