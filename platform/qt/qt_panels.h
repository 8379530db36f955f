#pragma once

#include "platform/panels.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tallowmere {

class CardWidget;

// Panels as frameless tool windows that stay on top and never take the focus, shown without
// activating the program; a translucent background where asked, so that only the rounded
// backdrop and the view show. Drags of file URLs reach the view; since a drag source repeats
// no position while the pointer rests, the last one is delivered again every
// `periodicInterval` to a view that wants it, from enter until leave or drop. Needs a
// QApplication.
class QtPanels final : public Panels {
public:
  static constexpr int periodicInterval = 32; // milliseconds

  // `utilityOnly`: each window's X11 type is utility alone (see markUtilityOnly), as a
  // compositor's XWayland bridge hands drops only to such windows.
  explicit QtPanels(bool utilityOnly = false) : utilityOnly_(utilityOnly) {}

  std::unique_ptr<Panel> makeFloatingCard(std::shared_ptr<PanelView> view, const Rect& frame,
                                          const PanelSettings& settings) override;

private:
  bool utilityOnly_;
};

class QtPanel final : public Panel {
public:
  QtPanel(std::shared_ptr<PanelView> view, const Rect& frame, const PanelSettings& settings);
  // The window goes at once; the widget itself later, as this may run inside its own event.
  ~QtPanel() override;

  Rect frame() const override;
  void setFrame(const Rect& frame, bool display) override;
  void hide() override;
  void showWithoutActivating() override;
  Rect rectToScreen(const Rect& inView) const override;
  void setNeedsDisplay() override;

  // The window, for those who must reach the windowing system; null once it is gone.
  QWidget* widget() const;

private:
  std::shared_ptr<PanelView> view_;
  QPointer<CardWidget> widget_;
  Rect frame_;
};

} // namespace tallowmere
