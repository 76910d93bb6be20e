#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Tidebreaker: the front end is not built yet\n");
  return 0;
}
