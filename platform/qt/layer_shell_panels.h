#pragma once

#include "platform/linux/descriptor_watch.h"
#include "platform/panels.h"

#include <memory>

namespace tallowmere {

class LayerShellClient;

// Panels as surfaces of the compositor's overlay layer (wlr layer shell) over a Wayland
// connection of their own, drawn in shared memory at the output's scale. Each is anchored to
// the top left of the output and placed by its margins; it takes no keyboard and pushes no
// other window. One output: its top left is Qt's primary screen's. Drags of file URLs that
// pass over a panel reach its view in the order QtPanels delivers them; the list of URLs is
// read as the drag enters, before the view hears of it. Needs a QApplication.
class LayerShellPanels final : public Panels {
public:
  // Connects to the session's compositor; throws std::system_error when it cannot, or when it
  // offers no layer shell, shared memory, seat or data devices.
  explicit LayerShellPanels(DescriptorWatch watch);
  ~LayerShellPanels() override;

  std::unique_ptr<Panel> makeFloatingCard(std::shared_ptr<PanelView> view, const Rect& frame,
                                          const PanelSettings& settings) override;

private:
  std::shared_ptr<LayerShellClient> client_;
};

} // namespace tallowmere
