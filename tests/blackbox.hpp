// SPDX-License-Identifier: MIT
// Runs a built program as a child process with exact input bytes and hands
// back exactly what it wrote and how it ended: with the POSIX process calls,
// or on Windows with the Windows ones. Descriptors are the C library's, on
// Windows too.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace blackbox {

// A descriptor, closed when the object goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd();

    int get() const
    {
        return fd_;
    }

private:
    int fd_ = -1;
};

constexpr int kClosed = -2;  // as Run::in, out or err: the program starts without it

// What holds Run::input for the program: a file; a pipe, whose writer stays
// until the program has ended where the input ends in a line feed, so that a
// program that reads on past its line waits and is killed, and has gone
// where it does not; or, on POSIX systems, a terminal in its usual mode at
// which the input is typed (lines of printable ASCII, each ended by a line
// feed, 4095 bytes at most).
enum class Source { file, pipe, terminal };

struct Run {
    std::vector<std::string> args;  // arguments after the program's name
    std::string input;              // bytes on standard input, unless in is given
    Source from = Source::file;     // what holds input
    int in = -1;                    // if given, standard input is this descriptor
    int out = -1;                   // if given, standard output is this one, not captured
    int err = -1;                   // if given, standard error is this one, not captured
    // On POSIX systems the program starts with no signal blocked and every
    // signal at its default action, whatever this process has, but for these.
    std::vector<int> ignore;    // signals ignored
    std::vector<int> block;     // signals blocked
    long file_size_limit = -1;  // if given, RLIMIT_FSIZE in bytes (POSIX)
    int timeout_ms = 10000;     // then the run is killed
};

struct Result {
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error, byte for byte
    int status = -1;  // exit status, or 128 + the signal that ended it
};

// Runs the program, through the emulator that the build names where there is
// one. A run that has not ended in time is killed (status 137), so that a
// program that reads on where it should stop fails its test at once, and the
// tests need no time limit of their own.
Result run(const std::string& program, const Run& how = {});

// The file at the path, opened with the flags of open(2); one it creates is
// for its owner alone.
Fd open(const std::string& path, int flags);

// Everything left to read from the descriptor.
std::string rest(int fd);

// Writes all the bytes to the descriptor.
void write(int fd, const std::string& bytes);

// The two ends of a pipe, [0] to read and [1] to write, that holds at least
// room bytes unread.
std::pair<Fd, Fd> pipe(std::size_t room = 0);

#ifndef _WIN32
// A pseudo-terminal with echo off: what is written to the master side is
// typed at the slave side, and what is written to the slave side is read at
// the master side. Both are -1 where none can be had, and error then says why.
struct Terminal {
    Fd master;
    Fd slave;
    std::string error;
};
Terminal terminal();
#endif

}  // namespace blackbox
