// SPDX-License-Identifier: MIT
// bad-substrings: reads one line of capital letters and prints how many of
// its windows of three consecutive characters hold some letter twice.

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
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

// The next byte of standard input, or EOF. The program has one thread, so
// on POSIX systems the byte is taken without locking the stream.
int citajZnak()
{
#ifdef _WIN32
    return std::getchar();
#else
    return getchar_unlocked();
#endif
}

// Reports a failure as "bad-substrings: <poruka>", with the C library's
// text for the error number razlog after it, unless that is 0.
int prijavi(const char* poruka, int razlog)
{
    (void)std::fprintf(stderr, "bad-substrings: %s%s%s\n", poruka, razlog != 0 ? ": " : "",
                       razlog != 0 ? std::strerror(razlog) : "");
    return 1;
}

int greskaCitanja(int razlog)
{
    return prijavi("greska pri citanju ulaza", razlog);
}

// After a refused line typed at a terminal or console, reads the rest of it,
// so that the shell does not get it; a pipe or a file is read no further.
// The line feed is still ahead: neither the refused byte nor the one read
// past a lone carriage return is one.
void procitajOstatak()
{
#ifdef _WIN32
    DWORD nacin = 0;
    const bool kucano = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &nacin) != 0;
#else
    const bool kucano = isatty(STDIN_FILENO) != 0;
#endif
    if (kucano) {
        int c = 0;
        do {
            c = citajZnak();
        } while (c != '\n' && c != EOF);
    }
}

// Reads the line into S, which has room for L characters and the terminator
// and is all zero. The line ends at a line feed, a carriage return and line
// feed, or the end of input. Only capital letters are taken, and no more than
// fit, so that los never indexes outside its table; the first fault from the
// left decides the refusal. Returns 0, or 1 once the fault has been reported.
int procitaj(char* S, int L)
{
    int len = 0;
    for (;;) {
        int c = citajZnak();
        // A carriage return right before a line feed is part of the line
        // break; the byte after any other goes with the refused line.
        if (c == '\r') {
            const int sledeci = citajZnak();
            if (sledeci == '\n') {
                c = '\n';
            } else if (sledeci == EOF && std::ferror(stdin) != 0) {
                return greskaCitanja(errno);
            }
        }
        if (c == EOF && std::ferror(stdin) != 0) {
            return greskaCitanja(errno);
        }
        if (c == EOF || c == '\n') {
            return 0;
        }
        if (len == L || c < 'A' || c > 'Z') {
            // The refusal is told once the program has stopped reading, so
            // that nothing typed after the message is taken.
            procitajOstatak();
            if (len == L) {
                (void)std::fprintf(stderr, "bad-substrings: linija je duza od %d znakova\n", L);
            } else {
                (void)std::fprintf(stderr, "bad-substrings: znak %d nije veliko slovo od A do Z\n",
                                   len + 1);
            }
            return 1;
        }
        S[len++] = static_cast<char>(c);
    }
}

// Ends the output, given what fprintf returned for the answer, errno having
// been cleared before it. The flush and the error flag are asked for on their
// own, as msvcrt's fclose hides a failed flush, and its fprintf may report
// success for a write that failed.
int zavrsiIzlaz(int pisano)
{
    if (pisano >= 0 && std::fflush(stdout) == 0 && std::ferror(stdout) == 0 &&
        std::fclose(stdout) == 0) {
        return 0;
    }
    return prijavi("greska pri pisanju izlaza", errno);
}

}  // namespace

int main()
{
#ifdef _WIN32
    // Windows reads text mode input with CR LF made into LF and a Ctrl-Z
    // taken as the end; the bytes are to be judged as they are. A program
    // started without standard input has no descriptor for it.
    const int ulaz = _fileno(stdin);
    if (ulaz < 0) {
        return greskaCitanja(0);
    }
    if (_setmode(ulaz, _O_BINARY) == -1) {
        return greskaCitanja(errno);
    }
#endif
    constexpr int L = 49;  // the longest line taken, in characters
    char S[L + 1] = {};
    if (procitaj(S, L) != 0) {
        return 1;
    }
    const int res = brojLosih(S);
    // fprintf serves both streams, one C library function fewer to bind at load.
    errno = 0;
    const int pisano = std::fprintf(stdout, "Broj losih podstringova je: %d\n", res);
    return zavrsiIzlaz(pisano);
}
