// A program entry that includes a host header.
#include <thread>

#include "pc/pc.h"

int main() {
  return 0;
}
