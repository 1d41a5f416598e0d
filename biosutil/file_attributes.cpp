/*
 * Reads and writes attributes through DOS function 43h and tests for entries with a directory
 * search. SetAttributes calls GetAttributes first, so a name DOS cannot find stops it before
 * anything is written. The two existence tests differ only in the attribute mask they hand to
 * EntryExists.
 */
#include "biosutil/file_attributes.h"

#include "biosutil/attribute_letters.h"
#include "biosutil/directory_scan.h"
#include "biosutil/dos_call.h"
#include "platform/dos/dos_record.h"

namespace mopkit {

namespace {

void EntryExists(const std::string& name, int16_t mask, int16_t& found) {
  found = 0;
  if (name.empty()) return;
  std::string buffer;
  // Starts nonzero, so found becomes 1 only when FindFirst reports 0.
  int16_t result = 1;
  FindFirst(name, buffer, result, mask);
  found = result == 0 ? 1 : 0;
}

}  // namespace

void GetAttributes(const std::string& name, std::string& letters, int16_t& ok) {
  letters.clear();
  ok = 0;
  Registers regs;
  regs.ax = 0x4300;
  if (!CallDosWithName(name, regs) || Carry(regs)) return;
  ok = 1;
  // DOS returns the attributes in CX, and the low byte holds the ones the letters stand for.
  letters = AttributeLetters(static_cast<uint8_t>(regs.cx));
}

void SetAttributes(const std::string& name, const std::string& letters, int16_t& ok) {
  std::string current;
  GetAttributes(name, current, ok);
  if (ok == 0) return;
  if (current.find_first_of("VD") != std::string::npos) {
    ok = 0;
    return;
  }
  // Only these four can be set; volume and directory are what an entry is.
  uint16_t attributes = 0;
  for (const char letter : {'R', 'H', 'S', 'A'}) {
    if (letters.find(letter) != std::string::npos) attributes |= AttributeBitOf(letter);
  }
  Registers regs;
  regs.ax = 0x4301;
  regs.cx = attributes;
  // Carry is looked at only after the call has gone through; either failure gives 0.
  ok = CallDosWithName(name, regs) && !Carry(regs) ? 1 : 0;
}

void PathExists(const std::string& name, int16_t& found) {
  EntryExists(name, dos::kDirectory, found);
}
void FileExists(const std::string& name, int16_t& found) {
  EntryExists(name, dos::kAllAttributes, found);
}

}  // namespace mopkit
