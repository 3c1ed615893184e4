#pragma once
// UTF-16 and UTF-8, both ways, for texts that go between the system's wide
// calls and the core's strings; an invalid sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace svmenu {

std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

}  // namespace svmenu
