#pragma once
// A program started by a test or benchmark (redis-server, tillmark-board),
// stopped when its owner is done with it. The child dies with the thread
// that started it, so a crashed test leaves nothing running.
#include <sys/types.h>

#include <string>
#include <vector>

namespace tillmark::board {

class ChildProcess {
public:
    // `outputFile` takes the child's standard output and error. `env` entries
    // ("NAME=value") are added to this process's environment.
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile,
                 const std::vector<std::string>& env = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    // Sends `signal` and waits for the exit; the exit status (or 128 + the
    // signal that ended it), -1 when it was not started.
    int stop(int signal);
    // Waits for the child to end by itself.
    int wait();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// A loopback port that nothing listened on a moment ago.
int freeLoopbackPort();

}  // namespace tillmark::board
