// Compiled as program code with FORBIDDEN_CALL set to one of the numbers
// below: each must fail to compile with the message forbidden.h gives it.
#include "pc/pc.h"

void Call() {
#if FORBIDDEN_CALL == 1
  std::remove("A.DWG");
#elif FORBIDDEN_CALL == 2
  std::rename("A.DWG", "B.DWG");
#elif FORBIDDEN_CALL == 3
  std::tmpfile();
#elif FORBIDDEN_CALL == 4
  std::fputs("x", stderr);
#elif FORBIDDEN_CALL == 5
  std::perror("x");
#elif FORBIDDEN_CALL == 6
  std::abort();
#elif FORBIDDEN_CALL == 7
  std::malloc(16);
#elif FORBIDDEN_CALL == 8
  std::signal(2, nullptr);
#elif FORBIDDEN_CALL == 9
  std::async([] {});
#elif FORBIDDEN_CALL == 10
  std::printf("x");
#elif FORBIDDEN_CALL == 11
  std::exit(1);
#endif
}
