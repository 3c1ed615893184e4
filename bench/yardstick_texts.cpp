// Writes the C header of the yardstick's texts (yardstick_texts.h): the
// banner lines and the entries with their leaders, in
// UTF-8, made by the menu's own code. The yardstick itself is plain C and
// links none of it; the texts it draws stay those of the menu.
//
//   yardstick_texts OUTPUT
#include <cstdio>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "menu/menu_entries.h"
#include "text/banner_lines.h"

namespace {

std::string utf8(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) out += svmenu::cp437ToUtf8(static_cast<unsigned char>(c));
  return out;
}

// A C string literal of the bytes: printable ASCII as it is, everything else
// (and the quote and backslash) as an octal escape, which never runs into
// the digit after it.
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const svmenu::BannerLines banner = svmenu::buildBannerLines();
  std::string text =
      "/* Made by bench/yardstick_texts.cpp from the menu's own texts: what the\n"
      "   yardstick draws, in UTF-8. */\n";
  const auto define = [&text](const char* name, const std::string& value) {
    text += std::string("#define ") + name + " " + value + "\n";
  };
  // The header band's title stands between two blanks, centred on column 40.
  define("TITLE", literal(utf8(banner.title)));
  define("TITLE_COLUMN", std::to_string(40 - static_cast<int>(banner.title.size() + 2) / 2));
  define("MENU_SUBTITLE", literal(utf8(banner.menuSubtitle)));
  define("CLOSING_NOTICE", literal(utf8(banner.closingNotice)));
  define("CLOSING_ADVICE_FIRST", literal(utf8(banner.closingAdviceFirst)));
  define("CLOSING_ADVICE_SECOND", literal(utf8(banner.closingAdviceSecond)));
  define("ARROW_LINE", literal(utf8(banner.arrowLine)));
  text += "#define ENTRY_LINES";
  int number = 1;
  for (const std::string_view entry : svmenu::MenuEntries::texts) {
    std::string line = " " + std::to_string(number++);
    line.append(50 - entry.size(), '.');
    line += entry;
    text += " \\\n  " + literal(utf8(line)) + ",";
  }
  text += "\n";

  std::FILE* const file = std::fopen(argv[1], "w");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fputs(text.c_str(), file) >= 0;
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
