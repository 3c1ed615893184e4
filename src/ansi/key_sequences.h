#pragma once
// What a whole unit of terminal input (unit_cutter.h) gives: a PC key, an
// awaited cursor-position report, or nothing. The table of the escape
// sequences the decoder knows, and the rules that name their keys, are in
// key_sequences.cpp.
#include "ansi/decoder_step.h"
#include "ansi/unit_cutter.h"

namespace svmenu {

// While `expectReport` is true, a `CSI row ; column R` is a cursor-position
// report; otherwise it is the modified F3 key that has the same shape.
DecoderStep classifyUnit(const InputUnit& unit, bool expectReport);

}  // namespace svmenu
