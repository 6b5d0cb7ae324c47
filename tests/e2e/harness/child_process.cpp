/*
 * Starts a program with posix_spawn, its standard descriptors on fresh pipes or one-way socket
 * pairs, and keeps this side's ends for writing input and reading output and error through
 * LineReaders. The constructor makes the channels, records their flags, spawns, then closes the
 * child's ends unless they are kept, so end of file reaches the readers once the child's copies
 * close. wait reaps the child and caches its status; after that, signals are no longer sent and
 * the destructor no longer kills.
 */
#include "tests/e2e/harness/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace e2e {

namespace {

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

Pipe make_pipe() {
  int fds[2] = {-1, -1};
  // O_CLOEXEC keeps these ends out of the child except where a dup2 action places them; on failure
  // both ends stay -1.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  return {fds[0], fds[1]};
}

// One direction of a socket pair, read at one end and written at the other, like a pipe.
Pipe make_socket_channel() {
  int fds[2] = {-1, -1};
  // Shutting down writes on fds[0] and reads on fds[1] makes the pair one-way, so fds[0] is the
  // read end, as in make_pipe.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return {};
  (void)::shutdown(fds[0], SHUT_WR);
  (void)::shutdown(fds[1], SHUT_RD);
  return {fds[0], fds[1]};
}

// Standard descriptor `number` of the child becomes `fd`, or is closed.
void give_child(posix_spawn_file_actions_t& actions, int fd, int number,
                const StandardSetup& setup) {
  if (setup.closed[static_cast<std::size_t>(number)]) {
    posix_spawn_file_actions_addclose(&actions, number);
  } else {
    posix_spawn_file_actions_adddup2(&actions, fd, number);
  }
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

ExitStatus decode(int raw) {
  if (WIFEXITED(raw)) return exited_with(WEXITSTATUS(raw));
  return killed_by(WTERMSIG(raw));
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, ErrorStream error_stream,
                           bool keep_standard_ends, const StandardSetup& setup) {
  // A child that stops reading must fail our writes, not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  Pipe input = setup.sockets ? make_socket_channel() : make_pipe();
  Pipe output = setup.sockets ? make_socket_channel() : make_pipe();
  const bool shared = error_stream == ErrorStream::SharedWithOutput;
  Pipe error = shared ? Pipe{} : make_pipe();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  give_child(actions, input.read_end, 0, setup);
  give_child(actions, output.write_end, 1, setup);
  // With SharedWithOutput, descriptors 1 and 2 both become the output write end; error stays {-1,
  // -1}, so err_ watches no descriptor and each of its reads waits out its bound.
  give_child(actions, shared ? output.write_end : error.write_end, 2, setup);
  // The child starts with default signal dispositions, whatever the test runner set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // Read before the child can change them.
  flags_at_start_ = {.input = ::fcntl(input.read_end, F_GETFL),
                     .output = ::fcntl(output.write_end, F_GETFL)};

  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  auto argv = c_strings(argv_texts);
  auto envp = c_strings(environment);
  pid_t pid = -1;
  // On failure pid_ stays -1: started() is false, and wait, send_signal and the destructor leave
  // the child alone.
  if (::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (keep_standard_ends) {
    child_in_fd_ = std::exchange(input.read_end, -1);
    child_out_fd_ = std::exchange(output.write_end, -1);
  }
  // Closing these copies leaves the child as the only writer of its output, so out() reads end of
  // file once it exits; a kept output end never lets that happen.
  close_fd(input.read_end);
  close_fd(output.write_end);
  close_fd(error.write_end);
  in_fd_ = input.write_end;
  out_fd_ = output.read_end;
  err_fd_ = error.read_end;
  out_ = LineReader(out_fd_);
  err_ = LineReader(err_fd_);
}

ChildProcess::~ChildProcess() {
  // status_ is set only after waitpid has reaped the child, so only an unreaped child is killed
  // and reaped here, never a pid already freed.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  close_fd(in_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
  close_fd(child_in_fd_);
  close_fd(child_out_fd_);
}

StandardFlags ChildProcess::standard_flags() const {
  return {.input = child_in_fd_ < 0 ? -1 : ::fcntl(child_in_fd_, F_GETFL),
          .output = child_out_fd_ < 0 ? -1 : ::fcntl(child_out_fd_, F_GETFL)};
}

bool ChildProcess::write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (in_fd_ < 0) return false;
    // A write may take fewer bytes than given, and the loop goes on with the rest; a closed input
    // (-1) or an error such as EPIPE, with SIGPIPE ignored, gives false.
    const auto written = ::write(in_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ChildProcess::send_line(std::string_view line) {
  std::string framed(line);
  framed += '\n';
  return write(framed);
}

void ChildProcess::close_input() { close_fd(in_fd_); }

void ChildProcess::close_output() {
  close_fd(out_fd_);
  out_ = LineReader(-1);
}

void ChildProcess::send_signal(int number) {
  if (pid_ > 0 && !status_) ::kill(pid_, number);
}

std::optional<ExitStatus> ChildProcess::wait(std::chrono::milliseconds bound) {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int raw = 0;
    // WNOHANG looks without blocking; the deadline is checked after, so a zero bound still looks
    // once, and the look repeats every 5 ms.
    const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = decode(raw);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace e2e
