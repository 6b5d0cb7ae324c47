#pragma once

#include "bench/e2e/pipe_process.h"
#include "bench/e2e/side.h"

namespace e2e_bench {

// The bare client in a process of its own (this program, "bare"), so that its CPU and memory
// are its own; each call of the side is one command to it.
class BareSide final : public Side {
 public:
  BareSide(const std::string& url, const std::string& token, const std::string& error_file);

  std::expected<void, std::string> warm_up(std::size_t calls) override;
  std::expected<std::vector<double>, std::string> current_user_calls(std::size_t calls) override;
  std::expected<double, std::string> cpu_seconds() override;
  std::expected<double, std::string> in_flight_rate(std::size_t calls,
                                                    std::size_t in_flight) override;
  std::expected<std::vector<double>, std::string> list_users_calls(std::size_t calls,
                                                                   Framing framing) override;
  std::expected<long, std::string> peak_resident_kb() override;
  std::expected<long, std::string> page_faults() override;

 private:
  // The numbers of the "ok" answer to one command.
  std::expected<std::vector<double>, std::string> ask(const std::string& command,
                                                      std::size_t numbers);

  PipeProcess process_;
};

}  // namespace e2e_bench
