/*
 * Turns switch text into driver configuration words and raises the driver's initialisation
 * interrupt, leaving the returned registers for the caller to judge.
 */
#include "common/kinit.h"

pc::Regs CallAdiInitialise(uint8_t vector, uint16_t config) {
  pc::Regs r;
  r.ax = 1;
  r.bx = config;
  r.cx = 6;
  r.dx = 0;
  pc::Int86(vector, r);
  return r;
}

uint16_t ParseHexSwitch(const char* text) {
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'X' || p[1] == 'x')) p += 2;
  uint32_t value = 0;
  for (; *p != '\0'; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (*p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else if (*p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else
      break;
    value = (value << 4) | uint32_t(digit);
  }
  return uint16_t(value);
}

uint16_t ApplyScreenSwitch(const char* argument, uint16_t config) {
  size_t length = std::strlen(argument);
  auto at = [&](size_t i) { return i < length ? char(std::toupper(uint8_t(argument[i]))) : '\0'; };
  // The letters may come in either order, and one repeated in both places counts once: from 3,
  // /NCS and /NSC both give 0.
  if (at(2) == 'C' || at(3) == 'C') config = uint16_t(config - 1);
  if (at(2) == 'S' || at(3) == 'S') config = uint16_t(config - 2);
  return config;
}
