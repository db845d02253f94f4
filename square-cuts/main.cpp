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
    // every step, so it reaches 0 exactly when one side does. fprintf serves
    // both streams, one C library function fewer to bind at load.
    errno = 0;
    int pisano = 0;  // what the last fprintf returned, negative if it failed
    while (povrs != 0) {
        if (N < M) {
            povrs -= N * N;
            M -= N;
            pisano = std::fprintf(stdout, "%d ", N);
        } else {
            povrs -= M * M;
            N -= M;
            pisano = std::fprintf(stdout, "%d ", M);
        }
        if (pisano < 0) {
            break;
        }
    }

    // Written means every write, the flush and the close succeeded with no
    // error flagged. msvcrt's fprintf may return success for a write that
    // failed, leaving errno and the error flag, and its fclose hides a failed
    // flush, so errno was cleared first and the flush is asked for on its own.
    if (pisano >= 0 && std::fflush(stdout) == 0 && std::ferror(stdout) == 0 &&
        std::fclose(stdout) == 0) {
        return 0;
    }
    const int razlog = errno;  // that of the call that failed, or 0 if none said
    (void)std::fprintf(stderr, "square-cuts: greska pri pisanju izlaza%s%s\n",
                       razlog != 0 ? ": " : "", razlog != 0 ? std::strerror(razlog) : "");
    return 1;
}
