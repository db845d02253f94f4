// SPDX-License-Identifier: MIT
// bad-substrings: reads one line of capital letters and prints how many of
// its windows of three consecutive characters hold some letter twice.

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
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

// Reports a failed read, with the reason that the failing call left in errno.
int greskaCitanja()
{
    (void)std::fprintf(stderr, "bad-substrings: greska pri citanju ulaza: %s\n",
                       std::strerror(errno));
    return 1;
}

// After a refused line typed on a terminal, reads the rest of it, up to its
// line break, so that none of it is left for whatever reads the terminal
// next, such as the shell. Input from a pipe or a file is read no further.
// Neither the refused byte nor the one read past a lone carriage return is
// a line feed, and once input has ended getchar keeps giving EOF, so the
// line break is still ahead.
void procitajOstatak()
{
#ifdef _WIN32
    const bool terminal = _isatty(_fileno(stdin)) != 0;
#else
    const bool terminal = isatty(fileno(stdin)) != 0;
#endif
    if (terminal) {
        int c = 0;
        do {
            c = std::getchar();
        } while (c != '\n' && c != EOF);
    }
}

// Reads the line into S, which has room for L characters and the terminator
// and is all zero, so that the line read is always terminated. The line ends
// at a line feed, a carriage return and line feed, or the end of input. Only
// capital letters are taken, and no more than fit in S, so that los never
// indexes outside its table; the first fault from the left decides the
// refusal. Returns 0, or 1 once the fault has been reported.
int procitaj(char* S, int L)
{
    int len = 0;
    for (;;) {
        int c = std::getchar();
        if (std::ferror(stdin) != 0) {
            return greskaCitanja();
        }
        // A carriage return right before a line feed is part of the line
        // break. Any other is refused below, and the byte after it, read to
        // see, goes with the refused line.
        if (c == '\r') {
            const int next = std::getchar();
            if (std::ferror(stdin) != 0) {
                return greskaCitanja();
            }
            if (next == '\n') {
                c = '\n';
            }
        }
        if (c == EOF || c == '\n') {
            return 0;
        }
        if (len == L) {
            (void)std::fprintf(stderr, "bad-substrings: linija je duza od %d znakova\n", L);
            procitajOstatak();
            return 1;
        }
        if (c < 'A' || c > 'Z') {
            (void)std::fprintf(stderr, "bad-substrings: znak %d nije veliko slovo od A do Z\n",
                               len + 1);
            procitajOstatak();
            return 1;
        }
        S[len++] = static_cast<char>(c);
    }
}

// Closes standard output: the answer counts as written only once that has
// succeeded. A write that failed before, as on a terminal or unbuffered
// output, shows only in the error flag, and errno may have been set by some
// other call since; a failed close sets errno itself.
int zatvoriIzlaz()
{
    const bool failedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    if (closed && !failedBefore) {
        return 0;
    }
    if (!closed && errno != 0) {
        (void)std::fprintf(stderr, "bad-substrings: greska pri pisanju izlaza: %s\n",
                           std::strerror(errno));
    } else {
        (void)std::fputs("bad-substrings: greska pri pisanju izlaza\n", stderr);
    }
    return 1;
}

}  // namespace

int main()
{
#ifdef _WIN32
    // Windows reads text mode input with CR LF made into LF and a Ctrl-Z
    // taken as the end; the bytes are to be judged as they are.
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) {
        return greskaCitanja();
    }
#endif
    constexpr int L = 49;  // the longest line taken, in characters
    char S[L + 1] = {};
    if (procitaj(S, L) != 0) {
        return 1;
    }
    const int res = brojLosih(S);
    (void)std::printf("Broj losih podstringova je: %d\n", res);
    return zatvoriIzlaz();
}
