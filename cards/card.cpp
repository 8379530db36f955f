#include "cards/card.h"

#include "cards/destination.h"
#include "platform/desktop.h"

namespace tallowmere {

void Card::setNeedsDisplay() {
  if (window_) window_->setNeedsDisplay();
}

PanelSettings floatingSettings() {
  PanelSettings settings;
  settings.borderless = true;
  settings.nonActivating = true;
  settings.level = WindowLevel::floating;
  settings.allSpaces = true;
  settings.ignoresCycle = true;
  settings.fullScreenAuxiliary = true;
  settings.hidesOnDeactivate = false;
  settings.clearBackground = true;
  return settings;
}

std::unique_ptr<Panel> makeFloatingCard(Panels& panels, const std::shared_ptr<Card>& view,
                                        const Rect& frame) {
  PanelSettings settings = floatingSettings();
  settings.shadow = true;
  if (dynamic_cast<const Destination*>(view.get())) {
    settings.backdrop = Backdrop{12};
    settings.dropTypes = {std::string(DragType::fileURL)};
  }
  view->setFrame({{0, 0}, frame.size});
  return panels.makeFloatingCard(view, frame, settings);
}

} // namespace tallowmere
