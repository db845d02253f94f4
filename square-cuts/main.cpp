// SPDX-License-Identifier: MIT
// square-cuts: cuts a 5 by 13 rectangle into squares, always the largest that
// fits, and prints the side of each square in the order it was cut.

#include <cstdio>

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

    // Unbuffered output fails in the printf calls and leaves the flush
    // nothing to fail, so the error flag is asked too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        (void)std::fputs("square-cuts: greska pri pisanju izlaza\n", stderr);
        return 1;
    }
    return 0;
}
