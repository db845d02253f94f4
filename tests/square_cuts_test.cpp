// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "blackbox.hpp"
#include "checks.hpp"

namespace {

// Every side followed by one blank, and no line break after the last.
constexpr const char* kSides = "5 5 3 2 1 1 ";

TEST(SquareCuts, PrintsTheSidesOfTheSquaresInCuttingOrder)
{
    const blackbox::Result r = blackbox::run(PROGRAM);
    EXPECT_EQ(r.out, kSides);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(SquareCuts, ArgumentsAndInputChangeNothing)
{
    checks::expectSameOutputWhateverArgumentsAndInput(PROGRAM, kSides);
}

TEST(SquareCuts, FailedWriteIsReported)
{
    checks::expectFailedWriteReported(PROGRAM, "square-cuts");
}

TEST(SquareCuts, EndedBySigpipeWhenTheReaderHasGone)
{
    checks::expectEndedBySigpipeWhenTheReaderHasGone(PROGRAM);
}

TEST(SquareCuts, ManualPageListsEveryMessage)
{
    checks::expectManualPageLists(MANPAGE, "square-cuts", {{checks::kWriteFailed}});
}

}  // namespace
