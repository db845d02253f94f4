// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "blackbox.hpp"
#include "checks.hpp"

namespace {

// Compared whole with what the program prints, so the closing newline counts too; the first two
// tests share it.
constexpr const char* kAnswer = "Trazeni element je: 6\n";

TEST(SingleValue, PrintsTheFirstValueThatOccursOnce)
{
    const blackbox::Result r = blackbox::run(PROGRAM);
    // EXPECT_EQ carries on after a mismatch, so a single run reports wrong output, stray error
    // text and a bad status together.
    EXPECT_EQ(r.out, kAnswer);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(SingleValue, ArgumentsAndInputChangeNothing)
{
    checks::expectSameOutputWhateverArgumentsAndInput(PROGRAM, kAnswer);
}

TEST(SingleValue, FailedWriteIsReported)
{
    checks::expectFailedWriteReported(PROGRAM, "single-value");
}

TEST(SingleValue, EndedBySigpipeWhenTheReaderHasGone)
{
    checks::expectEndedBySigpipeWhenTheReaderHasGone(PROGRAM);
}

TEST(SingleValue, ManualPageListsEveryMessage)
{
    // The inner braces make a list of one entry, the write failure.
    checks::expectManualPageLists(MANPAGE, "single-value", {{checks::kWriteFailed}});
}

}  // namespace
