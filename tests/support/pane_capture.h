#pragma once
// The cells of a tmux pane as `capture-pane -e -p -N` prints them: one line
// per row, the text with SGR sequences wherever the attributes change.
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "support/emulated_terminal.h"

namespace svmenu::testing {

using CapturedCells = std::vector<std::vector<TerminalCell>>;  // [row - 1][column - 1]

// `rows` x `columns` cells; a row or its end that the capture leaves out is
// blank in the default colours. Colours as in TerminalCell: ANSI 0..15, -1
// for the default; a colour outside the 16 (38;5;n above 15, 38;2;r;g;b) is -2.
CapturedCells cellsFromCapture(std::string_view capture, int rows, int columns);

// Every cell where the capture differs from the model, one line each. A blank
// is compared by its background alone: its foreground and blink show nothing,
// and a tmux client that paints the blanks of an erase (a terminal without
// bce) writes them in the default foreground.
std::string captureDifferences(const CapturedCells& cells, const Screen& model);

}  // namespace svmenu::testing
