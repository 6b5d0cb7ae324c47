#include "src/startup/standard_descriptors.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace plovane {

namespace {

struct StandardDescriptor {
  int number;
  int access;  // how it is opened again: the direction the process uses it in
};

constexpr std::array<StandardDescriptor, 3> STANDARD_DESCRIPTORS = {{
    {STDIN_FILENO, O_RDONLY},
    {STDOUT_FILENO, O_WRONLY},
    {STDERR_FILENO, O_WRONLY},
}};

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Puts `opened` at `number`, where it is not already; false when it cannot be.
bool move_to(int opened, int number) {
  if (opened == number) return true;
  const bool moved = ::dup2(opened, number) == number;
  (void)::close(opened);
  return moved;
}

// Opening a pseudo-terminal's master side again, through its path, makes a new terminal rather
// than another description of this one; every other terminal, and every pipe, reopens as itself.
bool opens_again_as_itself(int fd, const struct stat& status) {
  if (S_ISFIFO(status.st_mode)) return true;
  if (!S_ISCHR(status.st_mode) || ::isatty(fd) == 0) return false;
  unsigned int terminal_number = 0;
  return ::ioctl(fd, TIOCGPTN, &terminal_number) != 0;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

void own_description_of(const StandardDescriptor& descriptor) {
  struct stat before {};
  if (::fstat(descriptor.number, &before) != 0 ||
      !opens_again_as_itself(descriptor.number, before)) {
    return;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor.number);
  // Non-blocking from the start: opening a pipe to read would otherwise wait for a writer, and
  // the event loop wants it that way in any case. A pipe with no reader left cannot be opened to
  // write (ENXIO): its descriptor stays as it is, and writes to it fail as they would have.
  const int opened = ::open(path.c_str(), descriptor.access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return;
  struct stat after {};
  if (::fstat(opened, &after) != 0 || !same_file(before, after)) {
    (void)::close(opened);
    return;
  }
  // dup2 clears close-on-exec on the copy, as the descriptor had it before.
  (void)move_to(opened, descriptor.number);
}

}  // namespace

void open_closed_standard_descriptors() {
  for (const StandardDescriptor& descriptor : STANDARD_DESCRIPTORS) {
    if (!is_closed(descriptor.number)) continue;
    int opened = ::open("/dev/null", descriptor.access);
    // Without /dev/null, the root directory still holds the number: reads and writes on it fail.
    if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);
    if (opened >= 0) (void)move_to(opened, descriptor.number);
  }
}

void own_standard_descriptions() {
  own_description_of(STANDARD_DESCRIPTORS[0]);
  own_description_of(STANDARD_DESCRIPTORS[1]);
}

}  // namespace plovane
