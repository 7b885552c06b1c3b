// WidgetApp: what each item of the context menu does.
#include <string>

#include "core/widget_app.h"

namespace sorami {

void WidgetApp::RunMenuCommand(MenuCommand command) {
  const MenuItem item = command.item;
  switch (item) {
    case MenuItem::RestoreVolume: {
      // A snapshot of what the widget shows now, for the next start.
      Write("VOLSTART", "ON");
      const std::string& levelText = widget_.display().levelText;
      Write("VOLLEVEL", levelText);
      const bool soundOn = widget_.display().muteBoxVisible[0];
      Write("VOLMUTE", soundOn ? "OFF" : "ON");
      menu_.SetSnapshotCaption(std::string(kSnapshotCaptionStem) + "(" + levelText +
                               (soundOn ? ")" : ":MUTE)"));
      menu_.SetChecked(MenuItem::KeepSystemVolume, false);
      menu_.SetChecked(MenuItem::RestoreVolume, true);
      break;
    }
    case MenuItem::KeepSystemVolume:
      Write("VOLSTART", "OFF");
      menu_.SetChecked(MenuItem::KeepSystemVolume, true);
      menu_.SetChecked(MenuItem::RestoreVolume, false);
      break;
    case MenuItem::SmallKnob:
    case MenuItem::LargeKnob:
      // The knob follows at the next poll; nothing is written until the exit.
      menu_.SetChecked(MenuItem::SmallKnob, item == MenuItem::SmallKnob);
      menu_.SetChecked(MenuItem::LargeKnob, item == MenuItem::LargeKnob);
      break;
    case MenuItem::HoverFocus:
    case MenuItem::MuteOnExit:
      menu_.Toggle(item);
      break;
    case MenuItem::StartAtLogin:
      // What the user saw checked is what they turn off; a failure leaves the
      // system's list as it was, and the next menu shows that.
      if (loginStart_ != nullptr) loginStart_->SetEnabled(!menu_.Checked(MenuItem::StartAtLogin));
      menu_.SetChecked(MenuItem::StartAtLogin, loginStart_ != nullptr && loginStart_->Enabled());
      break;
    case MenuItem::ShowMicrophone:
      // As the user saw the mark; the next menu reads whether it runs.
      if (microphone_ == nullptr) break;
      if (menu_.Checked(MenuItem::ShowMicrophone)) {
        microphone_->Close();
      } else {
        microphone_->Open(desktop_.WindowPosition());
      }
      break;
    case MenuItem::Output:
      ChooseOutput(command.outputRow);
      break;
    case MenuItem::About:
      desktop_.ShowAboutBoxModal();
      break;
    case MenuItem::Exit:
      Exit();
      break;
    case MenuItem::StartupVolumeMenu:
    case MenuItem::KnobSizeMenu:
    case MenuItem::OutputMenu:
    case MenuItem::SeparatorAboveExit:
    case MenuItem::SeparatorAboveAbout:
      break;  // submenus and separators are not commands
  }
}

}  // namespace sorami
