// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "blackbox.hpp"
#include "common.hpp"

namespace {

#ifdef HOST_TOOLS
// With the output unbuffered, each side is a write of its own; strace makes
// the first fail, and the program writes no more after it, so that no side is
// missing from the middle of what it wrote.
TEST(SquareCuts, StopsAtTheFirstFailedWrite)
{
    const common::LeftOut leftOut;
    const std::string strace = common::tool("strace");
    const std::string stdbuf = common::tool("stdbuf");
    if (strace.empty() || stdbuf.empty()) {
        common::LeftOut::row("the first write made to fail", "strace or stdbuf not found");
        return;
    }
    const common::ScratchFile file;
    const blackbox::Fd output = blackbox::open(file.path(), O_WRONLY);
    const blackbox::Result r = blackbox::run(
        strace,
        {.args = {"-o", "/dev/null", "-P", file.path(), "-e", "inject=write:error=EIO:when=1",
                  stdbuf, "-o0", common::program("square-cuts")},
         .out = output.get()});
    EXPECT_EQ(r.err, common::message("square-cuts", common::kWriteFailed, EIO));
    EXPECT_EQ(r.status, 1);
    const blackbox::Fd written = blackbox::open(file.path(), O_RDONLY);
    EXPECT_EQ(blackbox::rest(written.get()), "");
}
#endif

}  // namespace
