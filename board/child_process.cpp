/*
 * Starts a program with fork and exec and collects its exit with waitpid. pid_ is above zero only
 * while a child is still to be collected; running() or wait(), whichever sees the exit first,
 * keeps the code in status_ and sets pid_ to -1. Later calls then answer from status_, and stop()
 * can't signal a pid the system has reused.
 */
#include "board/child_process.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tillmark::board {

namespace {

int exitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137, as in a shell.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile,
                           const std::vector<std::string>& env) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Everything the child needs is made before fork(): after it, a child of a
    // threaded process may only make async-signal-safe calls.
    // The extra entries go first, so they win over inherited ones of the same name.
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_ = fork();
    // The parent leaves here, also when fork() failed and pid_ is -1; the rest runs in the child.
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    execvpe(args[0], args.data(), envp.data());
    // Reached only when exec failed. _exit() skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
}

ChildProcess::~ChildProcess() { stop(SIGKILL); }

bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    int status;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = exitCode(status);
        pid_ = -1;
        return false;
    }
    return true;
}

int ChildProcess::stop(int signal) {
    if (pid_ > 0) kill(pid_, signal);
    return wait();
}

int ChildProcess::wait() {
    if (pid_ <= 0) return status_;
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = exitCode(status);
    pid_ = -1;
    return status_;
}

int freeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    // Port 0 in the zeroed address lets the kernel choose; getsockname() reads back its choice.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

}  // namespace tillmark::board
