#include "tests/e2e/harness/held_connections.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>

namespace e2e {

namespace {

// /proc/net/tcp's states (include/net/tcp_states.h) in which the connection is not ended by
// this side: it may still carry a request.
constexpr std::array<std::string_view, 3> HELD_STATES = {
    "01",  // ESTABLISHED
    "02",  // SYN_SENT
    "08",  // CLOSE_WAIT: the peer has ended its side, this one not yet
};

// "0100007F:1F90": 127.0.0.1 and the port, as /proc/net/tcp writes an IPv4 address.
std::string loopback_address(std::uint16_t port) {
  std::array<char, 16> text{};
  const int length = std::snprintf(text.data(), text.size(), "0100007F:%04X", port);
  return std::string(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

// The inodes of the process's sockets; nothing once it is gone.
std::optional<std::unordered_set<std::string>> socket_inodes(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::unordered_set<std::string> inodes;
  constexpr std::string_view SOCKET = "socket:[";
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    std::array<char, 64> target{};
    const std::string link = folder + "/" + entry->d_name;
    const auto length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0) continue;  // closed meanwhile
    const std::string_view text(target.data(), static_cast<std::size_t>(length));
    if (!text.starts_with(SOCKET) || !text.ends_with(']')) continue;
    inodes.emplace(text.substr(SOCKET.size(), text.size() - SOCKET.size() - 1));
  }
  ::closedir(listing);
  return inodes;
}

}  // namespace

std::optional<std::size_t> connections_held(pid_t pid, std::uint16_t port) {
  const auto inodes = socket_inodes(pid);
  if (!inodes) return std::nullopt;
  std::ifstream table("/proc/" + std::to_string(pid) + "/net/tcp");
  if (!table) return std::nullopt;
  const std::string peer = loopback_address(port);
  std::string line;
  std::getline(table, line);  // the column names
  std::size_t held = 0;
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
        timeout >> inode;
    if (remote != peer || !inodes->contains(inode)) continue;
    if (std::ranges::find(HELD_STATES, state) != HELD_STATES.end()) ++held;
  }
  return held;
}

HeldConnectionsWatch::HeldConnectionsWatch(pid_t pid, std::uint16_t port,
                                           std::chrono::milliseconds bound)
    : thread_([this, pid, port, bound] {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (!stopping_.load() && std::chrono::steady_clock::now() < deadline) {
          const auto held = connections_held(pid, port);
          if (!held) return;
          most_ = std::max(most_, *held);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }) {}

HeldConnectionsWatch::~HeldConnectionsWatch() { (void)stop(); }

std::size_t HeldConnectionsWatch::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  return most_;
}

}  // namespace e2e
