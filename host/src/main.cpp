// veltumo: the desktop host. Wires the embedded UI into the GTK application.
#include <gio/gio.h>

#include "shell/gtk/gtk_app.h"

extern "C" GResource* veltumo_ui_get_resource(void);

int main(int argc, char** argv) {
  veltumo::AppOptions options;
  options.uiBundle = veltumo_ui_get_resource();
  return veltumo::runApplication(argc, argv, options);
}
