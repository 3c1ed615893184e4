/*
 * Runs terminal output through libvterm and turns its grid into plain cells that a test can
 * compare with the program's screen model. Bytes enter through feed, which holds back a cut UTF-8
 * character; libvterm then updates its grid and calls back for bells, cursor visibility and
 * replies, which gather in Impl. The callbacks get Impl as their user pointer, so it stays at one
 * heap address while the emulator lives. Reads translate between positions from 1 and libvterm's,
 * which count from 0, and differences builds its report on them.
 */
#include "support/emulated_terminal.h"

#include <vterm.h>

#include <cstdio>

#include "console/cp437.h"

namespace svmenu::testing {

struct EmulatedTerminal::Impl {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  std::string replies;
  std::string unfinished;  // the start of a UTF-8 character the last feed cut
  bool cursorVisible = true;
  std::vector<std::chrono::steady_clock::time_point> bells;
  // libvterm keeps a pointer to this table instead of copying it, so the table has to live as long
  // as the screen.
  VTermScreenCallbacks callbacks{};
};

namespace {

int settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* impl = static_cast<EmulatedTerminal::Impl*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) impl->cursorVisible = value->boolean != 0;
  return 1;
}

int bell(void* user) {
  static_cast<EmulatedTerminal::Impl*>(user)->bells.push_back(std::chrono::steady_clock::now());
  return 1;
}

void output(const char* bytes, size_t length, void* user) {
  static_cast<EmulatedTerminal::Impl*>(user)->replies.append(bytes, length);
}

// The default test comes first because libvterm marks a default colour with a flag beside its
// indexed or RGB type; tested later, a default would pass for an ordinary colour.
int colourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // an RGB colour: never what the program sends
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int columns)
    : impl_(std::make_unique<Impl>()), rows_(rows), columns_(columns) {
  impl_->vt = vterm_new(rows, columns);
  vterm_set_utf8(impl_->vt, 1);
  impl_->screen = vterm_obtain_screen(impl_->vt);
  impl_->callbacks.settermprop = settermprop;
  impl_->callbacks.bell = bell;
  vterm_screen_set_callbacks(impl_->screen, &impl_->callbacks, impl_.get());
  vterm_output_set_callback(impl_->vt, output, impl_.get());
  // A screen must be reset before its first use. Doing it after the callbacks are set lets them
  // hear the initial terminal properties too.
  vterm_screen_reset(impl_->screen, 1);
}

// Frees the screen as well, which belongs to the VTerm.
EmulatedTerminal::~EmulatedTerminal() { vterm_free(impl_->vt); }

namespace {

// How many bytes at the end of `bytes` begin a UTF-8 character that is not
// complete yet.
std::size_t cutCharacter(std::string_view bytes) {
  // Three bytes back is far enough: a UTF-8 character has at most four, and a cut one lacks at
  // least one.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte
    // The lead byte tells the full length. For a tail E2 95, the byte 95 is skipped, then E2 at
    // back 2 wants 3 bytes, so 2 are held back; with E2 95 90 it is found at back 3 and nothing
    // is.
    const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

// libvterm may show a UTF-8 character that arrives in two writes as U+FFFD
// (when a control sequence came just before it), where a terminal shows the
// character: the start of a cut character waits for the rest.
void EmulatedTerminal::feed(std::string_view bytes) {
  std::string input = std::move(impl_->unfinished) + std::string(bytes);
  // The tail is saved before the resize drops it from the input. It goes in front of the next
  // feed, and until then no cell shows it.
  impl_->unfinished = input.substr(input.size() - cutCharacter(input));
  input.resize(input.size() - impl_->unfinished.size());
  vterm_input_write(impl_->vt, input.data(), input.size());
  vterm_screen_flush_damage(impl_->screen);
}

void EmulatedTerminal::resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(impl_->vt, rows, columns);
}

TerminalCell EmulatedTerminal::cell(int row, int column) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, column - 1}, &c);
  TerminalCell out;
  // libvterm gives 0 for a cell never written or erased; it reads as a space, so blank cells
  // compare equal to written spaces.
  out.character = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.foreground = colourIndex(c.fg, true);
  out.background = colourIndex(c.bg, false);
  out.blink = c.attrs.blink != 0;
  // libvterm reports reverse video as an attribute with the colours unswapped; swapping here gives
  // the colours as seen.
  if (c.attrs.reverse) std::swap(out.foreground, out.background);
  return out;
}

std::string EmulatedTerminal::rowText(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) text += utf8Encode(cell(row, c).character);
  return text;
}

bool EmulatedTerminal::cursorVisible() const { return impl_->cursorVisible; }
int EmulatedTerminal::bells() const { return static_cast<int>(impl_->bells.size()); }

std::vector<std::chrono::steady_clock::time_point> EmulatedTerminal::bellTimes() const { return impl_->bells; }

Position EmulatedTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  return {pos.row + 1, pos.col + 1};
}

std::string EmulatedTerminal::takeReplies() {
  std::string out;
  // The swap leaves the stored replies empty, so each reply is handed out once.
  out.swap(impl_->replies);
  return out;
}

std::string differences(const EmulatedTerminal& terminal, const Screen& model, int rows) {
  std::string report;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= screenColumns; ++c) {
      const Cell& want = model.cell(r, c);
      const TerminalCell got = terminal.cell(r, c);
      char32_t wantChar = cp437ToUnicode(want.glyph);
      // A no-break space looks like a space, so both sides are folded to the plain one before they
      // are compared.
      if (wantChar == U'\u00A0') wantChar = U' ';
      char32_t gotChar = got.character == U'\u00A0' ? U' ' : got.character;
      // The model holds PC colours and the emulator ANSI indices, so the model's are converted: PC
      // blue 1 becomes ANSI 4, for example.
      const int wantFg = ansiIndexOf(foregroundOf(want.attribute));
      const int wantBg = ansiIndexOf(backgroundOf(want.attribute));
      const bool wantBlink = blinks(want.attribute);
      if (gotChar != wantChar || got.foreground != wantFg || got.background != wantBg || got.blink != wantBlink) {
        char line[160];
        std::snprintf(line, sizeof line, "row %d col %d: shows U+%04X fg %d bg %d%s, model U+%04X fg %d bg %d%s\n", r,
                      c, static_cast<unsigned>(gotChar), got.foreground, got.background, got.blink ? " blink" : "",
                      static_cast<unsigned>(wantChar), wantFg, wantBg, wantBlink ? " blink" : "");
        report += line;
      }
    }
  }
  return report;
}

}  // namespace svmenu::testing
