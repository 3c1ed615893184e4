#pragma once
// Texts joined at compile time, so that a name that several constant texts
// share (the tool's directory, say) is written once and each text that holds
// it is still one constant:
//
//   inline constexpr FixedText where = "C:\\DIR";
//   inline constexpr std::string_view line = joinedText<"Nothing in ", where, ".">;
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace svmenu {

// A text that can be a template argument: its characters and a closing NUL.
template <std::size_t N>
struct FixedText {
  char chars[N]{};

  constexpr FixedText(const char (&text)[N]) { std::copy_n(text, N, chars); }
  // One character, as a text of its own.
  constexpr explicit FixedText(char c)
    requires(N == 2)
      : chars{c, '\0'} {}

  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <FixedText... Parts>
struct JoinedText {
  static constexpr auto chars = [] {
    std::array<char, (std::size_t{0} + ... + Parts.view().size())> all{};
    std::size_t at = 0;
    for (const std::string_view part : {Parts.view()...}) {
      for (const char c : part) all[at++] = c;
    }
    return all;
  }();
};

// The parts one after the other, as one constant text.
template <FixedText... Parts>
inline constexpr std::string_view joinedText{JoinedText<Parts...>::chars.data(), JoinedText<Parts...>::chars.size()};

}  // namespace svmenu
