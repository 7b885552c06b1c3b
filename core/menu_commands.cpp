// What each item of the context menu does.
#include <string>

#include "core/widget_app.h"

namespace sorami {

void WidgetApp::RunMenuCommand(MenuItem item) {
  switch (item) {
    case MenuItem::h_v1: {
      // A snapshot of what the widget shows now, for the next start.
      Write("VOLSTART", "ON");
      const std::string& levelText = widget_.display.levelText;
      Write("VOLLEVEL", levelText);
      const bool soundOn = widget_.display.muteBoxVisible[0];
      Write("VOLMUTE", soundOn ? "OFF" : "ON");
      menu_.SetSnapshotCaption(std::string(kSnapshotCaptionStem) + "(" + levelText +
                               (soundOn ? ")" : ":MUTE)"));
      menu_.SetChecked(MenuItem::h_v0, false);
      menu_.SetChecked(MenuItem::h_v1, true);
      break;
    }
    case MenuItem::h_v0:
      Write("VOLSTART", "OFF");
      menu_.SetChecked(MenuItem::h_v0, true);
      menu_.SetChecked(MenuItem::h_v1, false);
      break;
    case MenuItem::mt0:
    case MenuItem::mt1:
      // The knob follows at the next poll; nothing is written until the exit.
      menu_.SetChecked(MenuItem::mt0, item == MenuItem::mt0);
      menu_.SetChecked(MenuItem::mt1, item == MenuItem::mt1);
      break;
    case MenuItem::mcc:
    case MenuItem::mmt:
      menu_.Toggle(item);
      break;
    case MenuItem::mver:
      desktop_.ShowAboutBoxModal();
      break;
    case MenuItem::mend:
      Exit();
      break;
    case MenuItem::medit:
    case MenuItem::mTumami:
    case MenuItem::sep001:
    case MenuItem::sep002:
      break;  // submenus and separators are not commands
  }
}

}  // namespace sorami
