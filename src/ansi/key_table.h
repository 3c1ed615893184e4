#pragma once
// A terminal's own key strings, as its terminfo entry lists them, and the PC
// key each one gives. The key decoder matches its input against the table
// beside its built-in sequences. The table is plain data: the strings are
// read once at the start (posix/tty/terminfo.h), so the decoder stays pure.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc_keys.h"

namespace svmenu {

// One key capability of a terminfo entry: its name ("kf5", "kUP5") and the
// bytes the terminal sends for that key.
struct KeyCapability {
  std::string name;
  std::string bytes;
};

// The PC key a key capability names; nothing where the PC has no such key.
// kf1 to kf12 are F1 to F12; kf13 to kf24 the same with Shift, kf25 to kf36
// with Ctrl, kf37 to kf48 with Ctrl and Shift, kf49 to kf60 with Alt, kf61
// to kf63 with Alt and Shift. The cursor and editing keys (kcuu1, khome,
// kdch1, knp, ...), their shifted forms (kLFT, kDC, kri, ...), xterm's
// modified forms with the modifier parameter as a suffix (kUP5 is Ctrl+Up,
// kDC3 Alt+Delete), back tab (kcbt) and the keypad (ka1 ... kc3, kp1 ...
// kp9, kpADD, ...) as the PC keypad gives them with NumLock off.
std::optional<PcKey> keyOfCapability(std::string_view name);

class KeyTable {
public:
  // How a run of bytes stands to the strings of the table.
  enum class Match { none, prefix, whole, wholeAndPrefix };

  // A string and the key text it gives ("" for nothing).
  struct Entry {
    std::string bytes;
    std::string key;
  };

  KeyTable() = default;
  // Strings of one byte are left out: a single character stays that
  // character, so no entry turns a digit into another key. Where a string
  // comes twice, the first entry that gives a key wins.
  explicit KeyTable(std::vector<Entry> entries);
  // The table of a terminal's key capabilities. kmous is left out: its
  // string only begins a mouse report, whose bytes follow.
  static KeyTable fromCapabilities(const std::vector<KeyCapability>& capabilities);

  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }

  // none: no string begins with `bytes`; prefix: some longer string does;
  // whole: `bytes` is a string and none longer begins with it;
  // wholeAndPrefix: both.
  Match match(std::string_view bytes) const;
  // The key text of a whole string ("" for nothing, or when it is none).
  std::string keyOf(std::string_view bytes) const;

private:
  std::vector<Entry> entries_;  // sorted by bytes, each string once
};

}  // namespace svmenu
