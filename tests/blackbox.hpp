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
    std::string stdout_path;        // if set, standard output goes here and is not captured
    int stdout_fd = -1;             // if set, standard output is this descriptor, not captured
    bool close_stdin = false;       // start with standard input closed
    bool close_stdout = false;      // start with standard output closed
    bool ignore_sigpipe = false;    // start with SIGPIPE ignored; else it has its default action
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

}  // namespace blackbox
