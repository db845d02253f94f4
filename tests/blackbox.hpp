// SPDX-License-Identifier: MIT
// Runs a built program as a child process with exact input bytes and hands
// back exactly what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace blackbox {

struct Run {
    std::vector<std::string> args;  // arguments after the program's name
    std::string input;              // bytes on standard input
    std::string stdin_path;         // if set, standard input is opened from here instead
    int stdin_fd = -1;              // if set, standard input is this descriptor instead
    std::string stdout_path;        // if set, standard output goes here and is not captured
    int stdout_fd = -1;             // if set, standard output is this descriptor, not captured
    bool close_stdin = false;       // start with standard input closed
    bool close_stdout = false;      // start with standard output closed
    // The program starts with no signal blocked and every signal at its
    // default action, whatever this process has, but for these.
    bool ignore_sigpipe = false;  // start with SIGPIPE ignored
    bool block_sigpipe = false;   // start with SIGPIPE blocked
};

struct Result {
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error, byte for byte
    int status = -1;  // exit status, or 128 + the signal that killed it
};

Result run(const std::string& program, const Run& how = {});

// A terminal that has hung up: the slave side of a pseudo-terminal whose
// master side is closed, so that every write to it fails with EIO. The caller
// closes it. -1 where no pseudo-terminal can be had.
int hungUpTerminal();

// The write end of a pipe whose read end is already closed, so that every
// write to it fails with EPIPE, or raises SIGPIPE. The caller closes it.
int pipeWithoutReader();

// A descriptor open for writing only, on which every read fails. The caller
// closes it.
int writeOnly();

}  // namespace blackbox
