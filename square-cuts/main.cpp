// SPDX-License-Identifier: MIT
// square-cuts: cuts a 5 by 13 rectangle into squares, always the largest that
// fits, and prints the side of each square in the order it was cut.

#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    int N = 5;
    int M = 13;
    int povrs = N * M;

    // Each step cuts a square off across the longer side and prints the side
    // that did not change, which is the square's. The area is N * M after
    // every step, so it reaches 0 exactly when one side does.
    while (povrs != 0) {
        if (N < M) {
            povrs -= N * N;
            M -= N;
            (void)std::printf("%d ", N);
        } else {
            povrs -= M * M;
            N -= M;
            (void)std::printf("%d ", M);
        }
    }

    // The answer counts as written only once standard output has been closed
    // without error. A write that failed before, as on a terminal or
    // unbuffered output, shows only in the error flag, and errno may have
    // been set by some other call since; a failed close sets errno itself.
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (closed && !failedBefore) {
        return 0;
    }
    if (!closed && errno != 0) {
        (void)std::fprintf(stderr, "square-cuts: greska pri pisanju izlaza: %s\n",
                           std::strerror(errno));
    } else {
        (void)std::fputs("square-cuts: greska pri pisanju izlaza\n", stderr);
    }
    return 1;
}
