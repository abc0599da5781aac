// The machine code: a 32-digit lower-case hexadecimal code naming this computer, from the
// base-board serial and the addresses of the network adapters. The facts come from providers
// that tests replace; the real ones read /sys/class/dmi/id/board_serial and the addresses
// of the adapters under /sys/class/net.
#pragma once

#include <functional>
#include <string>

namespace MachineCode {

using Provider = std::function<std::u16string()>;

// Replace the providers (an empty function restores the real one).
void SetBoardSerialProvider(Provider p);
void SetMacAddressProvider(Provider p);

// The board serial, or "" when there is none or it cannot be read.
std::u16string GetBoardSerial();
// The adapters' addresses in the order given, each with "-" between its byte pairs, joined by
// single blanks ("AA-BB-CC-DD-EE-FF 11-22-33-44-55-66"); "" when there is none.
std::u16string GetMacAddresses();
// MD5Text(serial or its fixed text, the fixed middle text, addresses or their fixed text).
std::u16string GetMachineCode();

// The real providers. The adapter list takes every adapter that is up and has an address,
// the loopback excepted, in name order, upper case.
std::u16string ReadBoardSerial();
std::u16string ReadMacAddresses();

// The three fixed texts.
extern const char16_t* const kNoSerialText;  // 9 characters
extern const char16_t* const kMiddleText;    // 10 characters
extern const char16_t* const kNoAdapterText; // 7 characters

}  // namespace MachineCode
