/*
 * Gives a Windows handle a single owner: moving empties the source, copying is ruled out, and the
 * last owner closes it.
 */
#pragma once
// A Windows handle owned: closed when the owner goes.
#include <windows.h>

#include <utility>

namespace svmenu {

class WindowsHandle {
public:
  WindowsHandle() = default;
  explicit WindowsHandle(HANDLE handle) : handle_(handle) {}
  ~WindowsHandle() { reset(); }
  WindowsHandle(WindowsHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  WindowsHandle& operator=(WindowsHandle&& other) noexcept {
    // Without this test, moving a handle onto itself would close it first.
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  WindowsHandle(const WindowsHandle&) = delete;
  WindowsHandle& operator=(const WindowsHandle&) = delete;

  HANDLE get() const { return handle_; }
  // Both values count as empty because Windows calls differ in which one they return on failure;
  // reset relies on this to close real handles only.
  explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
  void reset() {
    if (*this) ::CloseHandle(handle_);
    handle_ = nullptr;
  }
  HANDLE handle_ = nullptr;
};

}  // namespace svmenu
