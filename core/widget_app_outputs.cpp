// WidgetApp: the outputs submenu, the desktop's outputs as the system announced them,
// and the choice of its default.
#include <string>
#include <vector>

#include "core/output_caption.h"
#include "core/widget_app.h"

namespace sorami {

OutputChoice* WidgetApp::Outputs() {
  return mixer_.outputChoice();
}

void WidgetApp::MixerAnnounced() {
  if (mixer_.ReadAnnouncements()) widget_.MixerAnnounced();
}

// Read from what the driver keeps: opening the menu asks the system nothing.
void WidgetApp::ShowOutputs() {
  std::vector<OutputRow> rows;
  if (const OutputChoice* outputs = Outputs()) {
    const bool choosable = outputs->CanChoose();
    const std::string_view current = outputs->DefaultOutput();
    for (const OutputDevice& output : outputs->Outputs()) {
      // One that cannot play now is greyed, as the desktop's sound settings
      // do it, and stays in the list: it may be the default still.
      rows.push_back({OutputCaption(output.name.empty() ? output.id : output.name),
                      !current.empty() && output.id == current, choosable && output.playable,
                      output.id});
    }
  }
  menu_.SetOutputs(std::move(rows));
}

// The id is the one the menu showed: an output gone since is refused by the
// driver, and the widget keeps following whatever the default is then. The
// check mark is never set here; it comes from the system's own word at the
// next opening.
void WidgetApp::ChooseOutput(std::size_t row) {
  OutputChoice* outputs = Outputs();
  const std::string id(menu_.OutputId(row));
  if (outputs == nullptr || id.empty() || !outputs->CanChoose()) return;
  for (const OutputDevice& output : outputs->Outputs()) {
    if (output.id == id && !output.playable) return;
  }
  if (outputs->MakeDefault(id)) widget_.OutputChosen();
}

}  // namespace sorami
