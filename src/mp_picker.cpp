// The desktop's own file chooser for the cartridge image.
#include <cstdio>
#include <cstring>

#include "src/mp_ui.h"

#ifdef TDB_HAVE_GTK
#include <gtk/gtk.h>

static void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

int mp_pick_with_desktop(char* out, int n) {
  static bool started = false;
  if (!started) gtk_disable_setlocale();  // the program's number formats stay as they are
  started = true;
  if (!gtk_init_check(nullptr, nullptr)) {
    std::printf("window: no file chooser available (no desktop session)\n");
    return 0;
  }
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
  int picked = 0;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT) {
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
  return picked;
}
#else
int mp_pick_with_desktop(char* out, int n) {
  std::printf("window: no file chooser available (built without GTK)\n");
  return 0;
}
#endif
