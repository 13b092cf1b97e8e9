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

// Opens the display and puts the desktop backend in force; false, with the headless backend left
// in force, when there is no display. Call after InitPlatform().
bool InitGtkBackend(int* Argc, char*** Argv);
// Closes every desktop window and puts the headless backend back; call before DonePlatform().
void DoneGtkBackend();

} // namespace kx
