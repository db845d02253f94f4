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
    // does: worked out while compiling, so that such a list fails to build.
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

    // Written means the write, the flush and the close succeeded with no
    // error flagged. msvcrt's fprintf may return success for a write that
    // failed, leaving errno and the error flag, and its fclose hides a failed
    // flush, so errno is cleared first and the flush asked for on its own.
    // fprintf serves both streams, one C library function fewer to bind at load.
    errno = 0;
    if (std::fprintf(stdout, "Trazeni element je: %d\n", X[trazeni]) >= 0 &&
        std::fflush(stdout) == 0 && std::ferror(stdout) == 0 && std::fclose(stdout) == 0) {
        return 0;
    }
    const int razlog = errno;  // that of the call that failed, or 0 if none said
    (void)std::fprintf(stderr, "single-value: greska pri pisanju izlaza%s%s\n",
                       razlog != 0 ? ": " : "", razlog != 0 ? std::strerror(razlog) : "");
    return 1;
}
