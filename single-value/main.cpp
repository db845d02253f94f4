// SPDX-License-Identifier: MIT
// single-value: prints the first value of a built-in list that occurs
// exactly once in it.

#include <cerrno>
#include <cstdio>
#include <cstring>

int main()
{
    constexpr int X[] = {6, 4, 1, 3, 4, 3, 1};
    constexpr int N = static_cast<int>(sizeof X / sizeof X[0]);

    // The index of the first value that occurs exactly once, or N if none
    // does. It is worked out while compiling, so a list without such a value
    // fails to build instead of printing from one place past its end.
    constexpr int trazeni = [&] {
        int i = 0;
        while (i < N) {
            int br = 0;
            for (int j = 0; j < N; j++) {
                if (X[i] == X[j]) {
                    br++;
                }
            }
            if (br == 1) {
                break;
            }
            i++;
        }
        return i;
    }();
    static_assert(trazeni < N, "X mora imati vrednost koja se javlja tacno jednom");

    (void)std::printf("Trazeni element je: %d\n", X[trazeni]);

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
        (void)std::fprintf(stderr, "single-value: greska pri pisanju izlaza: %s\n",
                           std::strerror(errno));
    } else {
        (void)std::fputs("single-value: greska pri pisanju izlaza\n", stderr);
    }
    return 1;
}
