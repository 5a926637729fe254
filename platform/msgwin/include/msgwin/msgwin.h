// Message windows over Qt's event loop.
//
// A message window is a handle (`Hwnd`) with a window procedure. Messages reach the procedure
// either at once (`sendMessage`) or through the owning thread's event queue (`postMessage`,
// timers). The owning thread is the one that created the window; it must run a Qt event loop or
// pump with `processMessages`, so a QCoreApplication has to exist in the process.
//
//   createWindow / destroyWindow      a hidden window with a procedure (socket notices, timers)
//   attachWidget                      a handle for a widget: its context-menu and file-drop events
//                                     arrive at the procedure as kWmContextMenu and kWmDropFiles
//   windowProc / setWindowProc        read and replace the procedure; the chain of procedures is
//   callWindowProc                    kept by each replacer calling the one it replaced
//   postMessage / sendMessage         thread-safe; a send from another thread blocks until handled
//   setTimer / killTimer              kWmTimer messages with the timer's id in wParam
//   processMessages / waitMessage     pump the calling thread's queue
//   dragQueryFileCount / dragQueryFile  the files of a drop handle (valid while kWmDropFiles runs)
//   registerWindowMessage             a process-wide message number for a name
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace msgwin {

using Hwnd = uintptr_t;
using Wparam = uintptr_t;
using Lparam = intptr_t;
using Lresult = intptr_t;
using Hdrop = uintptr_t;

using WindowProc = std::function<Lresult(Hwnd, uint32_t, Wparam, Lparam)>;

// Message numbers, as the programs built on these windows know them.
inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmCreate = 0x0001;
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmContextMenu = 0x007B;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmDropFiles = 0x0233;
inline constexpr uint32_t kWmUser = 0x0400;

// Extended window style bits.
inline constexpr uint32_t kWsExAcceptFiles = 0x00000010;
inline constexpr uint32_t kWsExClientEdge = 0x00000200;

// Creates a hidden message window owned by the calling thread; its procedure gets kWmCreate.
Hwnd createWindow(WindowProc proc);
// Sends kWmDestroy, then forgets the handle; messages still queued for it are dropped.
// Must run on the owning thread. False for an unknown handle and for a widget's handle, which goes
// away with its widget.
bool destroyWindow(Hwnd hwnd);
bool isWindow(Hwnd hwnd);
// True while a destroyed window waits for the owning thread's event loop to delete it: until then
// code of this library still runs, so no library that uses it may be unloaded.
bool deletionsPending();

// A handle for a widget (the same handle on every call for one widget). Its first procedure does
// the widget's own handling: for kWmContextMenu the widget's own menu. The handle goes away with
// the widget. Files are accepted for dropping only while kWsExAcceptFiles is in the extended style.
Hwnd attachWidget(QWidget* widget);
QWidget* widgetOf(Hwnd hwnd);  // nullptr for a plain message window
uint32_t windowExStyle(Hwnd hwnd);
void setWindowExStyle(Hwnd hwnd, uint32_t style);

// The procedure now installed; an empty function for an unknown handle.
WindowProc windowProc(Hwnd hwnd);
// Installs a procedure and answers the one it replaces.
WindowProc setWindowProc(Hwnd hwnd, WindowProc proc);
Lresult callWindowProc(const WindowProc& proc, Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam);
// What a window does with a message it has no use for: answers 0.
Lresult defWindowProc(Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam);

// Queues the message for the owning thread; false when the handle is unknown. Any thread.
bool postMessage(Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam);
// Calls the procedure at once on the owning thread, or from another thread queues the call and
// waits for its answer. 0 for an unknown handle. Any thread.
Lresult sendMessage(Hwnd hwnd, uint32_t msg, Wparam wParam, Lparam lParam);

// Starts or restarts a timer that posts kWmTimer (wParam = id) every intervalMs. Owning thread.
bool setTimer(Hwnd hwnd, uintptr_t id, unsigned intervalMs);
bool killTimer(Hwnd hwnd, uintptr_t id);

// Handles every message and event waiting for the calling thread, then returns.
void processMessages();
// Waits up to timeoutMs for at least one message or event of the calling thread and handles what
// is waiting; answers at once when something was already waiting.
void waitMessage(int timeoutMs);

// Drop handles: the files of one drop, handed to kWmDropFiles in wParam.
unsigned dragQueryFileCount(Hdrop drop);
QString dragQueryFile(Hdrop drop, unsigned index);  // "" past the end
// Makes a drop handle for files, as a file drop on a widget does (tests and synthetic drops).
// The handle lives until dragFinish.
Hdrop makeDrop(const QStringList& files);
void dragFinish(Hdrop drop);

// A message number for a name, the same for every caller in the process: numbers from 0xC000 on
// in order of first registration; names compare without regard to ASCII letter case. 0 for an
// empty name or when the range 0xC000-0xFFFF is used up. Any thread.
uint32_t registerWindowMessage(const QString& name);

}  // namespace msgwin
