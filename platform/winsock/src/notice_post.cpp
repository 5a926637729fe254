/*
 * Hands each library notice to msgwin::postMessage; the static_assert guarantees HWND and LPARAM
 * pass through unconverted.
 */
#include "notice_post.h"

#include <msgwin/msgwin.h>

static_assert(std::is_same_v<ws::HWND, msgwin::Hwnd> && std::is_same_v<ws::LPARAM, msgwin::Lparam>);

namespace ws::detail {

void postNotice(HWND window, u_int message, std::uintptr_t wParam, LPARAM lParam) {
  msgwin::postMessage(window, message, msgwin::Wparam(wParam), lParam);
}

}  // namespace ws::detail
