// single-value: prints the first value of a built-in list that occurs
// exactly once in it.

#include <cstdio>

int main()
{
    constexpr int N = 7;
    constexpr int X[N] = {6, 4, 1, 3, 4, 3, 1};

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

    // A write that fails sets the stream's error flag, but not always the
    // result of the call that made it: on a terminal the line break writes
    // at once, and a failed write there leaves nothing for the flush to fail.
    (void)std::printf("Trazeni element je: %d\n", X[trazeni]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        (void)std::fputs("single-value: greska pri pisanju izlaza\n", stderr);
        return 1;
    }
    return 0;
}
