// The printer port LPT1 as the programs see it: the BIOS printer services
// (17h) and the DOS output to the standard printer (function 05h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/boundary.h"

namespace pc::bios {

// Printer status bits of INT 17h.
constexpr uint8_t kPrinterTimeout = 0x01;
constexpr uint8_t kPrinterIoError = 0x08;
constexpr uint8_t kPrinterSelected = 0x10;
constexpr uint8_t kPrinterNotBusy = 0x80;

// The status of printer `port` (0 = LPT1), INT 17h AH=2.
uint8_t PrinterStatus(int port);
// One byte to printer `port`, INT 17h AH=0; returns the status.
uint8_t PrintByte(int port, uint8_t byte);

}  // namespace pc::bios

namespace pc::dos {

// One byte to the standard printer (function 05h); DOS reports nothing back.
void PrinterOutput(uint8_t byte);
// Bytes to the standard printer in order, each as function 05h takes it: a
// plot's rows, without a call a byte.
void PrinterOutput(const uint8_t* bytes, size_t count);

}  // namespace pc::dos
