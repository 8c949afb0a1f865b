/*
 * Builds the tray menu as a plain list of items from the timer summary and the mini timer's state.
 * The list is made from scratch on each call, with labels from one fixed table per language, so
 * nothing carries over between calls.
 */
#include "core/tray_menu.h"

namespace veltumo {

namespace {

// The tables below fill these fields by position, so a new or moved field needs the same change in
// each language.
struct TrayLabels {
  const char* pause;
  const char* resume;
  const char* skip;
  const char* showMini;
  const char* hideMini;
  const char* open;
  const char* quit;
};

// The tables are static, which keeps the returned reference valid after the call.
const TrayLabels& labelsFor(const std::string& language) {
  static const TrayLabels kEnglish{
      "Pause",           "Resume",       "Skip phase", "Show Mini Timer",
      "Hide Mini Timer", "Open Veltumo", "Quit"};
  static const TrayLabels kSpanish{
      "Pausar",        "Reanudar", "Saltar etapa", "Mostrar Mini Timer", "Ocultar Mini Timer",
      "Abrir Veltumo", "Salir"};
  static const TrayLabels kPortuguese{
      "Pausar",        "Retomar", "Avan\u00e7ar etapa", "Mostrar Mini Timer", "Ocultar Mini Timer",
      "Abrir Veltumo", "Sair"};
  if (language == "pt") {
    return kPortuguese;
  }
  if (language == "es") {
    return kSpanish;
  }
  return kEnglish;
}

}  // namespace

std::vector<TrayMenuItem> buildTrayMenu(const TraySummary& summary,
                                        bool miniTimerVisible,
                                        bool miniTimerCanShow) {
  const TrayLabels& labels = labelsFor(summary.language);
  std::vector<TrayMenuItem> menu;
  // Disabled because it only shows the status text.
  menu.push_back({"status", summary.status, false});
  // An item with an empty id is a separator.
  menu.push_back({});
  if (summary.active) {
    menu.push_back(summary.running ? TrayMenuItem{"pause", labels.pause, true}
                                   : TrayMenuItem{"resume", labels.resume, true});
    if (summary.canSkip) {
      menu.push_back({"skip", labels.skip, true});
    }
  }
  // The same flag enables both forms, so a visible mini timer with miniTimerCanShow false gets a
  // greyed-out hide entry.
  menu.push_back(miniTimerVisible ? TrayMenuItem{"hide_mini", labels.hideMini, miniTimerCanShow}
                                  : TrayMenuItem{"show_mini", labels.showMini, miniTimerCanShow});
  menu.push_back({});
  menu.push_back({"open", labels.open, true});
  menu.push_back({"quit", labels.quit, true});
  return menu;
}

}  // namespace veltumo
