// single-value: prints the first value of a built-in list that occurs
// exactly once in it.

#include <cstdio>

int main()
{
    constexpr int N = 7;
    constexpr int X[N] = {6, 4, 1, 3, 4, 3, 1};

    // The search below ends only on a value that occurs once; without one it
    // would read past the end of the list, so such a list does not compile.
    static_assert(
        [](const int(&x)[N]) {
            for (int a = 0; a < N; a++) {
                int k = 0;
                for (int b = 0; b < N; b++) {
                    k += x[a] == x[b] ? 1 : 0;
                }
                if (k == 1) {
                    return true;
                }
            }
            return false;
        }(X),
        "X mora imati vrednost koja se javlja tacno jednom");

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

    // Standard output is buffered: only the flush tells whether it was written.
    if (std::printf("Trazeni element je: %d\n", X[i]) < 0 || std::fflush(stdout) != 0) {
        (void)std::fputs("single-value: greska pri pisanju izlaza\n", stderr);
        return 1;
    }
    return 0;
}
