#include <gtest/gtest.h>

#include "blackbox.hpp"

namespace {

using blackbox::run;

// Every side followed by one blank, and no line break after the last.
constexpr const char* kSides = "5 5 3 2 1 1 ";

TEST(SquareCuts, PrintsTheSidesOfTheSquaresInCuttingOrder)
{
    const blackbox::Result r = run(PROGRAM);
    EXPECT_EQ(r.out, kSides);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(SquareCuts, ArgumentsAndInputChangeNothing)
{
    const struct {
        const char* what;
        blackbox::Run how;
    } cases[] = {
        {"arguments", {.args = {"3", "7", "--help"}}},
        {"input waiting", {.input = "3 7\n"}},
        {"standard input closed", {.close_stdin = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const blackbox::Result r = run(PROGRAM, c.how);
        EXPECT_EQ(r.out, kSides);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(SquareCuts, FailedWriteIsReported)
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
        EXPECT_EQ(r.err, "square-cuts: greska pri pisanju izlaza\n");
        EXPECT_EQ(r.status, 1);
    }
}

}  // namespace
