#include "ansi/key_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace svmenu {
namespace {

// Rows are found by their exact, case-sensitive name: kend is a plain End found here, while kEND
// goes on to the shifted list.
struct NamedCapability {
  std::string_view name;
  Named key;
  Modifiers modifiers;
};

// The standard capabilities and the keypad's extended names.
constexpr NamedCapability namedCapabilities[] = {
    {"kcuu1", Named::up, 0},         {"kcud1", Named::down, 0},      {"kcub1", Named::left, 0},
    {"kcuf1", Named::right, 0},      {"khome", Named::home, 0},      {"kend", Named::end, 0},
    {"kll", Named::end, 0},          {"kich1", Named::insert, 0},    {"kdch1", Named::del, 0},
    {"knp", Named::pageDown, 0},     {"kpp", Named::pageUp, 0},      {"kcbt", Named::tab, shift},
    {"kbeg", Named::centre, 0},      {"kent", Named::padEnter, 0},   {"kri", Named::up, shift},
    {"kind", Named::down, shift},
    // The keypad: corners and centre (ka1 ka2 ka3 / kb1 kb2 kb3 / kc1 kc2 kc3).
    {"ka1", Named::home, 0},         {"ka2", Named::up, 0},          {"ka3", Named::pageUp, 0},
    {"kb1", Named::left, 0},         {"kb2", Named::centre, 0},      {"kb3", Named::right, 0},
    {"kc1", Named::end, 0},          {"kc2", Named::down, 0},        {"kc3", Named::pageDown, 0},
    // The keypad's digits, point and operators (extended names).
    {"kp1", Named::end, 0},          {"kp2", Named::down, 0},        {"kp3", Named::pageDown, 0},
    {"kp4", Named::left, 0},         {"kp5", Named::centre, 0},      {"kp6", Named::right, 0},
    {"kp7", Named::home, 0},         {"kp8", Named::up, 0},          {"kp9", Named::pageUp, 0},
    {"kpZRO", Named::insert, 0},     {"kpDOT", Named::del, 0},       {"kpADD", Named::padPlus, 0},
    {"kpSUB", Named::padMinus, 0},   {"kpMUL", Named::padStar, 0},   {"kpDIV", Named::padSlash, 0},
    {"kpCMA", Named::padComma, 0},
};

// The shifted keys (kLFT, kDC, ...) and, as extended names, the same with
// xterm's modifier parameter after them (kLFT5 is Ctrl+Left); kUP and kDN
// exist only as extended names.
constexpr std::pair<std::string_view, Named> modifiedCapabilities[] = {
    {"kUP", Named::up},    {"kDN", Named::down},    {"kLFT", Named::left},    {"kRIT", Named::right},
    {"kHOM", Named::home}, {"kEND", Named::end},    {"kIC", Named::insert},   {"kDC", Named::del},
    {"kNXT", Named::pageDown}, {"kPRV", Named::pageUp}, {"kBEG", Named::centre},
};

// Order matters: keyOfCapability() picks the key by position, so F1 must stay at index 0 and F12
// at index 11.
constexpr std::array<Named, 12> functionKeys{Named::f1, Named::f2, Named::f3, Named::f4, Named::f5,  Named::f6,
                                             Named::f7, Named::f8, Named::f9, Named::f10, Named::f11, Named::f12};
// The modifiers of kf1-kf12, kf13-kf24, ... kf61-kf63.
constexpr std::array<Modifiers, 6> functionKeyGroups{0, shift, ctrl, ctrl | shift, alt, alt | shift};

// Reads one or two digits without a leading zero, so "5" gives 5 while "", "05" and "123" give
// nothing. The end check refuses trailing characters, as in "5x". A minus sign does get through
// from_chars, so the caller has to check the lower bound itself.
std::optional<int> numberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 2 || digits[0] == '0') return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace

std::optional<PcKey> keyOfCapability(std::string_view name) {
  // The three families are told apart by the letter after the k: an upper
  // case letter begins a shifted or modified key, "kf" a function key, and
  // every other name is one of the named keys or none.
  if (name.size() < 2 || name[0] != 'k') return std::nullopt;
  if (name[1] >= 'A' && name[1] <= 'Z') {
    for (const auto& [base, key] : modifiedCapabilities) {
      if (!name.starts_with(base)) continue;
      const std::string_view suffix = name.substr(base.size());
      if (suffix.empty()) return pcKey(key, shift);
      if (suffix.size() != 1 || suffix[0] < '2' || suffix[0] > '8') return std::nullopt;
      return pcKey(key, *modifiersOf(suffix[0] - '0'));
    }
    return std::nullopt;
  }
  if (name[1] == 'f') {
    const auto number = numberOf(name.substr(2));
    if (!number || *number < 1 || *number > 63) return std::nullopt;
    const auto index = static_cast<std::size_t>(*number - 1);
    return pcKey(functionKeys[index % 12], functionKeyGroups[index / 12]);
  }
  if (name == "kbs") return chr('\b');
  for (const NamedCapability& capability : namedCapabilities) {
    if (capability.name == name) return pcKey(capability.key, capability.modifiers);
  }
  return std::nullopt;
}

namespace {

// A string of a table to be, where it stands in the caller's list, and its
// first eight bytes as one big-endian number (zeros past its end), which
// orders nearly all key strings without a byte-by-byte comparison.
struct SortedString {
  std::uint64_t head;
  std::string_view bytes;
  std::uint32_t position;
};

std::uint64_t headOf(std::string_view bytes) {
  std::uint64_t head = 0;
  for (std::size_t i = 0; i < 8; ++i)
    head = head << 8 | (i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u);
  return head;
}

// The strings of `count` that go into a table (two bytes or more), sorted by
// their bytes; equal strings keep their order, so the first of them comes
// first. The strings are looked at where they are, never copied.
template <typename Bytes>
std::vector<SortedString> sortedStrings(std::size_t count, Bytes bytesAt) {
  std::vector<SortedString> strings;
  strings.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view bytes = bytesAt(i);
    if (bytes.size() >= 2) strings.push_back({headOf(bytes), bytes, static_cast<std::uint32_t>(i)});
  }
  // Heads differ where the strings differ in their first eight bytes, or
  // where one is a beginning of the other shorter than that (its zeros
  // then come first, as the shorter string does).
  std::sort(strings.begin(), strings.end(), [](const SortedString& a, const SortedString& b) {
    if (a.head != b.head) return a.head < b.head;
    const int order = a.bytes.compare(b.bytes);
    return order != 0 ? order < 0 : a.position < b.position;
  });
  return strings;
}

// The entries of a table from its sorted strings: each string once, with
// the first non-empty key of its run of equal strings. `keyAt` gives the key
// text of the string at a place of the caller's list ("" for none); it is
// asked only while the run has no key yet.
template <typename Key>
std::vector<KeyTable::Entry> tableEntries(const std::vector<SortedString>& strings, Key keyAt) {
  std::vector<KeyTable::Entry> entries;
  entries.reserve(strings.size());
  for (const SortedString& string : strings) {
    const bool repeated = !entries.empty() && entries.back().bytes == string.bytes;
    if (repeated && !entries.back().key.empty()) continue;
    std::string key = keyAt(string.position);
    if (repeated) {
      entries.back().key = std::move(key);
    } else {
      entries.push_back({std::string(string.bytes), std::move(key)});
    }
  }
  return entries;
}

}  // namespace

KeyTable::KeyTable(std::vector<Entry> entries) {
  const auto strings = sortedStrings(entries.size(), [&entries](std::size_t i) -> std::string_view {
    return entries[i].bytes;
  });
  entries_ = tableEntries(strings, [&entries](std::size_t i) { return std::move(entries[i].key); });
}

KeyTable KeyTable::fromCapabilities(const std::vector<KeyCapability>& capabilities) {
  // kmous counts as a string of no bytes: it is left out like the short ones.
  const auto strings = sortedStrings(capabilities.size(), [&capabilities](std::size_t i) -> std::string_view {
    return capabilities[i].name == "kmous" ? std::string_view() : std::string_view(capabilities[i].bytes);
  });
  KeyTable table;
  table.entries_ = tableEntries(strings, [&capabilities](std::size_t i) {
    const auto key = keyOfCapability(capabilities[i].name);
    return key ? keyText(*key) : std::string();
  });
  return table;
}

KeyTable::Match KeyTable::match(std::string_view bytes) const {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), bytes,
                             [](const Entry& entry, std::string_view value) { return entry.bytes < value; });
  // The search stops at the first string not less than `bytes`, and strings that begin with
  // `bytes` sort together from there. If this one does not begin with it, none does.
  if (at == entries_.end() || !std::string_view(at->bytes).starts_with(bytes)) return Match::none;
  if (at->bytes.size() > bytes.size()) return Match::prefix;
  ++at;
  // The entry before was equal to `bytes`. Since no string is stored twice, a next entry with the
  // same beginning must be longer.
  const bool longer = at != entries_.end() && std::string_view(at->bytes).starts_with(bytes);
  return longer ? Match::wholeAndPrefix : Match::whole;
}

std::string KeyTable::keyOf(std::string_view bytes) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), bytes,
                                   [](const Entry& entry, std::string_view value) { return entry.bytes < value; });
  return at != entries_.end() && at->bytes == bytes ? at->key : std::string();
}

}  // namespace svmenu
