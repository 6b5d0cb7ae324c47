/* The start-up baseline: an MCP server in C that does no work. It answers the first line
   (initialize) at once with a fixed response and then reads until the end of its input. */
#include <stdio.h>
#include <string.h>

static const char RESPONSE[] =
    "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"protocolVersion\":\"2025-11-25\","
    "\"capabilities\":{\"tools\":{}},\"serverInfo\":{\"name\":\"trivial\",\"version\":\"0.1.0\"}}}"
    "\n";

int main(void) {
  char line[65536];
  if (!fgets(line, sizeof line, stdin)) return 1;
  fwrite(RESPONSE, 1, strlen(RESPONSE), stdout);
  fflush(stdout);
  while (fgets(line, sizeof line, stdin)) {
  }
  return 0;
}
