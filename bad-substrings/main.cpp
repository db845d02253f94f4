// SPDX-License-Identifier: MIT
// bad-substrings: reads one line of capital letters and prints how many of
// its windows of three consecutive characters hold some letter twice.

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// 1 if some character occurs more than once among s[start] to s[end], else 0.
// The characters must be capital letters A to Z.
int los(const char* s, int start, int end)
{
    int slova[26] = {};
    for (int i = start; i <= end; i++) {
        const int k = s[i] - 'A';
        if (slova[k] == 1) {
            return 1;
        }
        slova[k] = 1;
    }
    return 0;
}

// The number of windows of s, three characters each, that los finds bad.
int brojLosih(const char* s)
{
    const int len = static_cast<int>(std::strlen(s));
    int res = 0;
    const int podSLen = 2;
    for (int i = 0; i < len - podSLen; i++) {
        res += los(s, i, i + podSLen);
    }
    return res;
}

}  // namespace

int main()
{
    constexpr int L = 49;  // the longest line taken, in characters
    // All zero, so that the line read is always terminated.
    char S[L + 1] = {};
    int len = 0;

#ifdef _WIN32
    // Windows reads text mode input with CR LF made into LF and a Ctrl-Z
    // taken as the end; the bytes are to be judged as they are.
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) {
        (void)std::fputs("bad-substrings: greska pri citanju ulaza\n", stderr);
        return 1;
    }
#endif

    // The line ends at a line feed, a carriage return and line feed, or the
    // end of input. Only capital letters are taken, and no more than fit in S,
    // so that los never indexes outside its table. The first fault from the
    // left decides the refusal.
    for (;;) {
        int c = std::getchar();
        // A carriage return right before a line feed is part of the line
        // break; any other carriage return stays, and is refused below.
        if (c == '\r' && std::getchar() == '\n') {
            c = '\n';
        }
        // A failed read gives EOF, so only an EOF or a carriage return that
        // the look past it left standing may hide one.
        if ((c == EOF || c == '\r') && std::ferror(stdin) != 0) {
            (void)std::fputs("bad-substrings: greska pri citanju ulaza\n", stderr);
            return 1;
        }
        if (c == EOF || c == '\n') {
            break;
        }
        if (len == L) {
            (void)std::fprintf(stderr, "bad-substrings: linija je duza od %d znakova\n", L);
            return 1;
        }
        if (c < 'A' || c > 'Z') {
            (void)std::fprintf(stderr, "bad-substrings: znak %d nije veliko slovo od A do Z\n",
                               len + 1);
            return 1;
        }
        S[len++] = static_cast<char>(c);
    }

    const int res = brojLosih(S);
    // On a terminal the line break writes at once, so a failure may show
    // only in the error flag, not in the flush.
    (void)std::printf("Broj losih podstringova je: %d\n", res);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        (void)std::fputs("bad-substrings: greska pri pisanju izlaza\n", stderr);
        return 1;
    }
    return 0;
}
