// SPDX-License-Identifier: MIT
// single-value: prints the first value of a built-in list that occurs
// exactly once in it.

#include <cstdio>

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

    // The flush writes what is still buffered; the error flag also keeps a
    // failure from before it, as when output is a terminal or unbuffered.
    (void)std::printf("Trazeni element je: %d\n", X[trazeni]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        (void)std::fputs("single-value: greska pri pisanju izlaza\n", stderr);
        return 1;
    }
    return 0;
}
