/*
 * Starts a child program with its standard input and output on pipes and its standard error
 * appended to a file, then lets the caller write bytes, read newline-ended lines against
 * deadlines, signal the child and reap it. Reads go through fill into one growable buffer whose
 * window begin_..end_ holds the unread bytes. read_line keeps in scanned_ how much of that window
 * is already searched, so no byte is searched twice. The exit status is cached once wait reaps the
 * child, and the destructor kills and reaps a child that was never reaped.
 */
#include "bench/e2e/pipe_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace e2e_bench {

namespace {

// Initial buffer size; a quarter of it is the least free space fill wants before each read.
constexpr std::size_t READ_CHUNK = 256 * 1024;

// Resets the descriptor to -1, so a second close does nothing and later calls see the pipe as
// gone.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The pointers borrow each string's storage, so `texts` must outlive the result; the trailing null
// ends the array as posix_spawn requires.
std::vector<char*> c_strings(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

PipeProcess::PipeProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment, const std::string& error_file)
    : buffer_(READ_CHUNK) {
  // A child that stops reading must fail our writes, not end the driver.
  ::signal(SIGPIPE, SIG_IGN);
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  // On failure the object stays unstarted, with pid_ and both descriptors at -1.
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on descriptors 0 and 1 only, so the child keeps just these; the
  // O_CLOEXEC originals close at exec.
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, so these three are reset to default, and the empty
  // mask keeps no signal blocked in the child.
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  auto argv = c_strings(argv_texts);
  auto envp = c_strings(environment);
  pid_t pid = -1;
  // If the spawn fails, the pipes are still kept below; with their other ends closed, writes fail
  // and reads see end of output.
  if (::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data()) == 0) {
    pid_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input[0]);
  ::close(output[1]);
  // Closing the child's ends here lets a read see end of output once the child exits.
  in_fd_ = input[1];
  out_fd_ = output[0];
}

PipeProcess::~PipeProcess() {
  // Once wait has reaped the child its pid may be reused, so it is not killed again.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
  }
  close_fd(in_fd_);
  close_fd(out_fd_);
}

bool PipeProcess::write(std::string_view bytes) {
  // Pipe writes can be partial, so this loops; EINTR retries, while an error or zero written
  // returns false.
  while (!bytes.empty()) {
    if (in_fd_ < 0) return false;
    const auto written = ::write(in_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool PipeProcess::fill(Clock::time_point deadline) {
  if (out_fd_ < 0) return false;
  // An empty window rewinds to the start at no cost.
  if (begin_ == end_) {
    begin_ = end_ = scanned_ = 0;
  } else if (buffer_.size() - end_ < READ_CHUNK / 4 && begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // scanned_ is relative to begin_, so it stays valid across both the move and the resize.
  if (buffer_.size() - end_ < READ_CHUNK / 4) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    // Recomputed on each pass so EINTR retries do not extend the deadline; with 0 left, poll only
    // checks.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd watched{.fd = out_fd_, .events = POLLIN, .revents = 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // A timeout leaves the output open, so a later call can go on reading.
    if (ready <= 0) return false;
    const auto count = ::read(out_fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (count < 0 && errno == EINTR) continue;
    // End of output closes the descriptor, so every later fill fails at once.
    if (count <= 0) {
      close_fd(out_fd_);
      return false;
    }
    end_ += static_cast<std::size_t>(count);
    return true;
  }
}

bool PipeProcess::read_line(std::string& line, Clock::time_point deadline) {
  for (;;) {
    // The search starts past the bytes already known to hold no newline.
    const char* from = buffer_.data() + begin_ + scanned_;
    if (const void* newline = std::memchr(from, '\n', end_ - begin_ - scanned_)) {
      const char* start = buffer_.data() + begin_;
      const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
      line.assign(start, length);
      // For the window "ab\ncd", the length is 2 and begin_ moves by 3, leaving "cd".
      begin_ += length + 1;
      scanned_ = 0;
      return true;
    }
    // The whole window is now known to be newline-free, so the next pass searches only the bytes
    // fill adds.
    scanned_ = end_ - begin_;
    if (!fill(deadline)) return false;
  }
}

void PipeProcess::close_input() { close_fd(in_fd_); }

void PipeProcess::send_signal(int number) {
  if (pid_ > 0 && !status_) ::kill(pid_, number);
}

// Once reaped, the cached status is returned, because a pid can be reaped only once.
std::optional<int> PipeProcess::wait(std::chrono::milliseconds bound) {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = Clock::now() + bound;
  for (;;) {
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      status_ = raw;
      return status_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    // WNOHANG polling every 2 ms keeps the bound; a zero bound still checks once.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace e2e_bench
