// The desktop's own file chooser for the cartridge image.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/mp_ui.h"
#include "src/platform.h"

#ifdef TDB_HAVE_GTK
#include <gtk/gtk.h>

static void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Asked to end while the chooser is open: it closes as if cancelled.
struct QuitWatch {
  GtkNativeDialog* dlg;
  guint source;
};

static gboolean watchQuit(gpointer data) {
  QuitWatch* w = static_cast<QuitWatch*>(data);
  platform_showLateWindows();  // (the toolkit waits for the player, not for its windows to be shown)
  if (!platform_quitRequested()) return G_SOURCE_CONTINUE;
  w->source = 0;
  // A popup of the chooser's own (a folder it cannot show, say) waits for its answer in a loop
  // inside the chooser's: it is answered too, or the chooser could not end.
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next) g_object_ref(l->data);  // answering may destroy one
  for (GList* l = windows; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_DELETE_EVENT);
  g_list_free_full(windows, g_object_unref);
  gtk_native_dialog_hide(w->dlg);
  return G_SOURCE_REMOVE;
}

// Once shown, the chooser's window lies inside the usable area of its screen (its Open and Cancel
// in reach), and it has the keyboard wherever the pointer is: where no window manager gives it,
// it takes it itself, as the program's own boxes do.
static gboolean chooserShown(GtkWidget* widget, GdkEvent*, gpointer) {
  GtkWindow* window = GTK_WINDOW(widget);
  GdkWindow* shown = gtk_widget_get_window(widget);
  GdkMonitor* monitor = shown ? gdk_display_get_monitor_at_window(gtk_widget_get_display(widget), shown) : nullptr;
  if (monitor) {
    GdkRectangle area, frame;
    gdk_monitor_get_workarea(monitor, &area);
    gdk_window_get_frame_extents(shown, &frame);
    int w = 0, h = 0;
    gtk_window_get_size(window, &w, &h);
    int frameW = std::max(0, frame.width - w), frameH = std::max(0, frame.height - h);  // a window manager's
    // As large at most: the chooser sizes itself again once its lists are filled.
    GdkGeometry most = {};
    most.max_width = area.width - frameW;
    most.max_height = area.height - frameH;
    gtk_window_set_geometry_hints(window, nullptr, &most, GDK_HINT_MAX_SIZE);
    int fitW = std::min(w, most.max_width), fitH = std::min(h, most.max_height);
    bool inside = frame.x >= area.x && frame.y >= area.y && frame.x + frame.width <= area.x + area.width &&
                  frame.y + frame.height <= area.y + area.height;
    if (!inside || fitW != w || fitH != h) {
      gtk_window_resize(window, fitW, fitH);
      gtk_window_move(window, area.x + std::max(0, area.width - fitW - frameW) / 2,
                      area.y + std::max(0, area.height - fitH - frameH) / 2);
    }
  }
  // At the server's time: the toolkit's own is that of the last key it saw, in the chooser before,
  // and the server refuses a focus older than the last one given (to the box just answered).
  if (shown) gdk_window_focus(shown, GDK_CURRENT_TIME);
  return FALSE;
}

// The toolkit's own window of the chooser (none where a desktop portal shows the chooser).
static GtkWidget* chooserWindow() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = windows; l && !found; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data)) found = GTK_WIDGET(l->data);
  g_list_free(windows);
  return found;
}

// Why no chooser can be shown: no desktop session at all, or one named that cannot be reached.
static void tellNoChooser() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* named = x && *x ? x : wayland && *wayland ? wayland : nullptr;
  if (!named) {
    std::printf("window: no file chooser available (no desktop session)\n");
    return;
  }
  char shown[200];
  mp_plain_text(named, shown, sizeof(shown));
  std::printf("window: no file chooser available (the display %s cannot be opened)\n", shown);
}

int mp_pick_with_desktop(char* out, int n) {
  static bool started = false;
  if (!started) gtk_disable_setlocale();  // the program's number formats stay as they are
  started = true;
  if (!gtk_init_check(nullptr, nullptr)) {
    tellNoChooser();
    return 0;
  }
  platform_toolkitOpen(true);  // (its own handler of the display's end would end the game at a logout)
  mp_release_kept_video();  // the chooser has a display connection of its own now
  GtkFileChooserNative* dlg = gtk_file_chooser_native_new("Pick your Tidebreaker (USA) ROM", nullptr,
                                                          GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg);
  GtkFileFilter* roms = gtk_file_filter_new();
  gtk_file_filter_set_name(roms, "SNES ROM (*.sfc;*.smc)");
  gtk_file_filter_add_pattern(roms, "*.sfc");
  gtk_file_filter_add_pattern(roms, "*.smc");
  gtk_file_filter_add_pattern(roms, "*.SFC");
  gtk_file_filter_add_pattern(roms, "*.SMC");
  gtk_file_chooser_add_filter(chooser, roms);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_file_chooser_set_filter(chooser, roms);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (GtkWidget* window = chooserWindow()) g_signal_connect(window, "map-event", G_CALLBACK(chooserShown), nullptr);
  int picked = 0;
  QuitWatch watch = {GTK_NATIVE_DIALOG(dlg), 0};
  watch.source = g_timeout_add(50, watchQuit, &watch);
  int response = platform_quitRequested() ? GTK_RESPONSE_CANCEL : gtk_native_dialog_run(GTK_NATIVE_DIALOG(dlg));
  if (watch.source) g_source_remove(watch.source);
  if (response == GTK_RESPONSE_ACCEPT && !platform_quitRequested()) {
    if (char* path = gtk_file_chooser_get_filename(chooser)) {
      // A path that does not fit is not cut short: it would name another file.
      if (std::strlen(path) < static_cast<size_t>(n)) {
        std::memcpy(out, path, std::strlen(path) + 1);
        picked = 1;
      }
      g_free(path);
    }
  }
  g_object_unref(dlg);
  settle();
  platform_toolkitOpen(false);
  return picked;
}
#else
int mp_pick_with_desktop(char* out, int n) {
  std::printf("window: no file chooser available (built without GTK)\n");
  return 0;
}
#endif
