// SPDX-License-Identifier: MIT
// What the tests of every program use: where the build put the programs and
// their pages, the messages' fixed texts, and scratch files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "blackbox.hpp"

namespace common {

// The line break the programs write: the C library turns "\n" into "\r\n"
// on Windows.
#ifdef _WIN32
const char* const kNewline = "\r\n";
#else
const char* const kNewline = "\n";
#endif

// The folder that the environment variable MALIBROJACI_BIN names, such as
// that of an unpacked package or an install, or "" where it is not set. Run
// by ctest, a relative one has been made absolute from where ctest started.
inline std::string givenFolder()
{
    const char* dir = std::getenv("MALIBROJACI_BIN");
    return dir != nullptr ? dir : "";
}

// The program, by its name: in the given folder, or else the one built.
inline std::string program(const std::string& name)
{
    const std::string dir = givenFolder();
    return (dir.empty() ? std::string(BIN_DIR) : dir) + "/" + name + EXE_SUFFIX;
}

// What a file holds, or nothing where it cannot be read.
inline std::optional<std::string> contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A manual page: where it was found, its text, and why it could not be read,
// if it could not.
struct Page {
    std::string path;
    std::string text;
    std::string error;
};

// The page of the program: the one installed beside it, in share/man/man1
// next to the given folder, as an install and a tarball have it, or
// compressed as a .deb has it; where no pages were installed there, as in
// a .zip, the one built.
inline Page page(const std::string& name)
{
    const std::string dir = givenFolder();
    const std::string man1 = dir + "/../share/man/man1";
    const std::string installed = man1 + "/" + name + ".1";
    if (!dir.empty()) {
        if (const auto text = contents(installed)) {
            return {installed, *text, ""};
        }
        if (contents(installed + ".gz")) {
#ifdef HOST_TOOLS
            const blackbox::Result r = blackbox::run("gzip", {.args = {"-dc", installed + ".gz"}});
            return {installed + ".gz", r.out, r.status == 0 ? "" : "gzip -dc failed: " + r.err};
#else
            return {installed + ".gz", "", "no gzip run here to read it"};
#endif
        }
        // Where the pages were installed, each program's is there too.
        std::error_code error;
        if (std::filesystem::is_directory(man1, error)) {
            return {installed, "", "no page here, beside the other pages"};
        }
    }
    const std::string built = std::string(MAN_DIR) + "/" + name + ".1";
    const auto text = contents(built);
    return {built, text.value_or(""), text ? "" : "cannot read it"};
}

// The rows of the running test that cannot run here, each for what it needs
// and lacks, such as a pseudo-terminal or a tool. An object made at the start
// of a test takes them; as it goes at the end, once every other row has run
// and been judged, it prints each as one line "left out: <test>: <row>:
// <reason>" and reports the test skipped. A row that failed still fails the
// test.
class LeftOut {
public:
    LeftOut()
    {
        current() = this;
    }
    ~LeftOut()
    {
        current() = nullptr;
        if (!rows_.empty()) {
            report();
        }
    }
    LeftOut(const LeftOut&) = delete;
    LeftOut& operator=(const LeftOut&) = delete;

    // Leaves the row out, for the reason.
    static void row(const std::string& row, const std::string& reason)
    {
        if (current() == nullptr) {
            ADD_FAILURE() << "a row left out in a test that cannot report it: " << row;
            return;
        }
        current()->rows_.push_back(row + ": " + reason);
    }

private:
    void report() const
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::string lines;
        for (const std::string& row : rows_) {
            lines.append("left out: ").append(name).append(": ").append(row).append("\n");
        }
        (void)std::fputs(lines.c_str(), stdout);
        GTEST_SKIP() << rows_.size() << " rows left out, named above; the others ran";
    }
    static LeftOut*& current()
    {
        static LeftOut* running = nullptr;
        return running;
    }
    std::vector<std::string> rows_;
};

// A row's name: what it shows, where it is long its start and its end and
// its length, so that rows that differ keep names that differ.
inline std::string shown(const std::string& bytes)
{
    const std::string all = testing::PrintToString(bytes);
    return all.size() <= 40 ? all
                            : all.substr(0, 20) + "..." + all.substr(all.size() - 16) + " (" +
                                  std::to_string(bytes.size()) + " bytes)";
}

#ifndef _WIN32
// Why no pseudo-terminal can be had here, such as /dev/pts not mounted, or
// "" where one can.
inline std::string noTerminal()
{
    const blackbox::Terminal t = blackbox::terminal();
    return t.slave.get() >= 0 ? "" : "no pseudo-terminal here (" + t.error + ")";
}
#endif

// How long a run may take where its standard input never ends, a pipe whose
// writer stays or a terminal, so that a program that waits for input it
// should not read is killed (status 137) soon, in the test that shows it:
// a run takes milliseconds here, and well under a second under an emulator.
const int kPatienceMs = 5000;

// The messages' fixed texts.
const char* const kWriteFailed = "greska pri pisanju izlaza";
const char* const kReadFailed = "greska pri citanju ulaza";
const char* const kLong = "linija je duza od 49 znakova";
const char* const kCharacter = "znak";
const char* const kNotCapital = "nije veliko slovo od A do Z";

// The line "<name>: <text>", with ": <the C library's text for the error>"
// after it unless the error is 0.
inline std::string message(const std::string& name, const std::string& text, int error = 0)
{
    return name + ": " + text + (error != 0 ? std::string(": ") + std::strerror(error) : "") +
           kNewline;
}

// A device of Linux's, such as /dev/full or /dev/zero, which wine gives
// Windows programs too; where it cannot be opened, as on Windows itself,
// which has none, no descriptor.
inline blackbox::Fd device(const std::string& path, int flags)
{
    try {
        return blackbox::open(path, flags);
    } catch (const std::runtime_error&) {
        return blackbox::Fd();
    }
}

#ifndef _WIN32
// The path of the tool in a folder of PATH (or, where PATH is not set, of
// the system's default), or "" where it is not found.
inline std::string tool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) {
            return file;
        }
    }
    return "";
}
#endif

// A file of the given bytes in the tests' scratch directory, removed again
// when the test is done.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes = "")
    {
        static int made = 0;
        path_ = testing::TempDir() + "malibrojaci-" + std::to_string(getpid()) + "-" +
                std::to_string(made++);
        // One there already is left by an earlier process of this number,
        // which ended before it could remove it.
        (void)std::remove(path_.c_str());
        const blackbox::Fd fd = blackbox::open(path_, O_WRONLY | O_CREAT | O_EXCL);
        blackbox::write(fd.get(), bytes);
    }
    ~ScratchFile()
    {
        (void)std::remove(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_;
};

}  // namespace common
