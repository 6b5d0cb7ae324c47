/*
 * Installs the process-wide log subscriber from environment settings and writes the start and
 * shutdown lines under the server's target; run_server calls install_logging before any other
 * step.
 */
#include "src/startup/logging_setup.h"

#include "platform/log/fatal.h"
#include "platform/log/filter.h"
#include "platform/log/logger.h"

namespace plovane {

void install_logging(const VariableLookup& environment) {
  const auto no_colour = read_text_variable(environment, "NO_COLOR");
  // Colour stays on when NO_COLOR is unset, is not UTF-8, or is empty; only a non-empty text turns
  // it off.
  const bool colour = !no_colour || no_colour->empty();
  const auto filter_value = environment(plv::log::FILTER_VARIABLE);
  auto filter = plv::log::Filter::from_environment(filter_value ? filter_value->c_str() : nullptr);
  if (!plv::log::install(std::move(filter), colour)) {
    plv::fatal("Unable to install global subscriber");
  }
}

void log_starting(std::string_view base_url) {
  plv::log::info(LOG_TARGET, "starting plovane on stdio",
                 {plv::log::Field::display("instance", base_url)});
}

void log_shutdown() { plv::log::info(LOG_TARGET, "received shutdown signal, exiting"); }

}  // namespace plovane
