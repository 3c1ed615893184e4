// The key decoder's own part: the terminal's own key strings around the
// units. While no unit is open, a byte that begins one of them is held, and
// so are the bytes after it while they still may be one. A whole string
// gives its key (the longest, when one begins another); held bytes that turn
// out to be none are given to the cutter as they came, the first of them
// without the table.
#include "ansi/key_decoder.h"

#include <algorithm>

#include "ansi/key_sequences.h"

namespace svmenu {
namespace {

// Bytes a cursor-position report could be: CSI, parameters, R.
bool reportShaped(std::string_view bytes) {
  if (bytes.starts_with("\x1b[")) {
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xc2\x9b")) {
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\x9b")) {
    bytes.remove_prefix(1);
  } else {
    return false;
  }
  if (!bytes.ends_with('R')) return false;
  bytes.remove_suffix(1);
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';' || c == '?'; });
}

DecoderStep nothing() { return DecoderStep{DecoderStep::Kind::nothing, {}, {0, 0}}; }

}  // namespace

DecoderSteps KeyDecoder::push(std::uint8_t byte) {
  DecoderSteps out;
  feed(byte, out);
  return out;
}

DecoderSteps KeyDecoder::timeout() {
  DecoderSteps out;
  // The time is up for every held byte: what they settle into may hold
  // again, or open a unit, and is settled in turn.
  while (!held_.empty()) settle(std::exchange(held_, {}), out);
  classify(cutter_.timeout(), out);
  return out;
}

void KeyDecoder::reset() {
  held_.clear();
  cutter_.reset();
}

// A unit the cutter ended, as the step it gives.
void KeyDecoder::classify(std::optional<InputUnit> unit, DecoderSteps& out) const {
  if (unit) out.push_back(classifyUnit(*unit, expectReport_));
}

void KeyDecoder::feed(std::uint8_t byte, DecoderSteps& out) {
  const bool tableIdle = terminalKeys_ && !terminalKeys_->empty() && !cutter_.open();
  if (held_.empty()) {
    const char first = static_cast<char>(byte);
    if (tableIdle && terminalKeys_->match(std::string_view(&first, 1)) != KeyTable::Match::none) {
      held_.push_back(first);
      return;
    }
    classify(cutter_.push(byte), out);
    return;
  }
  held_.push_back(static_cast<char>(byte));
  switch (terminalKeys_->match(held_)) {
    case KeyTable::Match::prefix:
    case KeyTable::Match::wholeAndPrefix: return;
    case KeyTable::Match::whole: settle(std::exchange(held_, {}), out); return;
    case KeyTable::Match::none: break;
  }
  held_.pop_back();
  settle(std::exchange(held_, {}), out);
  feed(byte, out);
}

// Held bytes that are to be decided now: the longest string of the table
// that they begin with gives its key, and the bytes after it are fed again;
// without one, the first byte goes to the cutter on its own.
void KeyDecoder::settle(std::string_view held, DecoderSteps& out) {
  for (std::size_t length = held.size(); length >= 2; --length) {
    const std::string_view candidate = held.substr(0, length);
    const KeyTable::Match match = terminalKeys_->match(candidate);
    if (match != KeyTable::Match::whole && match != KeyTable::Match::wholeAndPrefix) continue;
    if (expectReport_ && reportShaped(candidate)) break;  // the report awaited, not a key
    const std::string key = terminalKeys_->keyOf(candidate);
    out.push_back(key.empty() ? nothing() : DecoderStep{DecoderStep::Kind::key, key, {0, 0}});
    for (const char rest : held.substr(length)) feed(static_cast<std::uint8_t>(rest), out);
    return;
  }
  classify(cutter_.push(static_cast<std::uint8_t>(held[0])), out);
  for (const char rest : held.substr(1)) feed(static_cast<std::uint8_t>(rest), out);
}

}  // namespace svmenu
