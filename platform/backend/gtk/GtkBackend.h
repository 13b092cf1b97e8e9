// GtkBackend.h: the desktop backend on GTK 3, which the program and the end-to-end tests install.
// Each shown top-level or pop-up platform window gets a GTK window that presents its image (a
// captioned window gets the desktop's frame and shows only its client area; pop-ups are
// override-redirect windows that never take focus). Mouse, keys, input methods, focus, close
// requests and the window manager's moves and resizes come back as platform input; waiting for
// input runs GLib's main loop, so platform loops (modal ones included) nest as they do headless.
// The platform's clipboard is shared with the desktop, its registered formats included, and the
// open-file dialog uses the desktop's file chooser.
#pragma once

namespace kx {

// Begins opening the display and loading the desktop's theme on a thread of its own, so the
// program's start-up runs meanwhile. Sets the locale from the environment, as GTK would. Call first
// in main, before any other thread runs; Argc and Argv belong to the start until InitGtkBackend.
void StartGtkBackend(int* Argc, char*** Argv);
// Waits until a started display is open; false when there is none or none was started. Then the
// desktop's monitors are in force and, until InitGtkBackend, a stand-in backend that completes the
// start as soon as something needs the desktop (a window shown, input waited for, the clipboard),
// so windows can be built meanwhile. Call after InitPlatform().
bool AwaitGtkDisplay(int* Argc, char*** Argv);
// Opens the display (or completes a start) and puts the desktop backend in force; false, with the
// headless backend left in force, when there is no display. Call after InitPlatform().
bool InitGtkBackend(int* Argc, char*** Argv);
// Closes every desktop window and puts the headless backend back; call before DonePlatform().
void DoneGtkBackend();

} // namespace kx
