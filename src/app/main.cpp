// The tabrilo executable. The window, the web page and the automation driver come with
// the platform layer; until then this only says so.
#include <cstdio>

int main() {
  std::fputs("Tabrilo is not playable yet: the platform layer and the view are still to come.\n",
             stderr);
  return 0;
}
