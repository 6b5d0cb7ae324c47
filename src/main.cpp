#include <cstdio>

// Start-up is not wired yet: say so instead of pretending to serve.
int main() {
  std::fputs("plovane: the server is not built yet\n", stderr);
  return 1;
}
