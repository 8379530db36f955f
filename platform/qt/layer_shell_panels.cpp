#include "platform/qt/layer_shell_panels.h"

#include "platform/desktop.h"
#include "platform/qt/carried_drag.h"
#include "platform/qt/panel_painting.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/screen_space.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

namespace tallowmere {

namespace {

constexpr const char* uriList = "text/uri-list";

std::uint32_t toWayland(DragOperationMask operation) {
  if (operation & (DragOperation::generic | DragOperation::move))
    return WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE;
  if (operation & DragOperation::copy) return WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY;
  return WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE;
}

DragOperationMask fromWayland(std::uint32_t actions) {
  DragOperationMask mask = DragOperation::none;
  if (actions & WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY) mask |= DragOperation::copy;
  // A file manager's move is the operation the controller calls generic.
  if (actions & WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE)
    mask |= DragOperation::move | DragOperation::generic;
  return mask;
}

// One drawn frame in shared memory, freed when the compositor releases it.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  void* data = nullptr;
  std::size_t size = 0;
};

// What an offer tells before the drag enters with it.
struct OfferState {
  bool uriList = false;
  std::uint32_t sourceActions = 0;
};

} // namespace

class LayerSurface;

class LayerShellClient final : public std::enable_shared_from_this<LayerShellClient> {
public:
  explicit LayerShellClient(DescriptorWatch watch);
  ~LayerShellClient();

  void start();
  void flush() {
    if (display_) wl_display_flush(display_);
  }
  // Events already read by a round trip wait in the queue until dispatched.
  void dispatchPending() {
    if (display_) wl_display_dispatch_pending(display_);
    flush();
  }

  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  int scale = 1;
  std::map<wl_surface*, std::weak_ptr<LayerSurface>> surfaces;

  ShmBuffer* makeBuffer(int width, int height);
  void forget(LayerSurface* surface);

private:
  struct Drag {
    std::shared_ptr<LayerSurface> surface;
    wl_data_offer* offer = nullptr;
    std::uint32_t serial = 0;
    std::uint32_t sourceActions = 0;
    QPointF at;
    int reading = -1;
    std::shared_ptr<void> readWatch;
    QByteArray list;
    Carried carried;
    bool entered = false; // the view heard draggingEntered
    bool dropped = false; // released while the list was still being read
    DragOperationMask offered = DragOperation::none;
  };

  void readable();
  void bind(wl_registry* registry, std::uint32_t name, std::string_view interface,
            std::uint32_t version);

  void offered(wl_data_offer* offer);
  void entered(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
               wl_data_offer* offer);
  void moved(wl_fixed_t x, wl_fixed_t y);
  void left();
  void dropped();
  void selection(wl_data_offer* offer);

  void readList();
  void listRead();
  void deliverEnter();
  void deliverDrop();
  void answer(DragOperationMask operation);
  void repeat();
  void endDrag();
  bool viewReachable() const;
  CarriedDragInfo info() const;

  static const wl_registry_listener registryListener;
  static const wl_data_device_listener deviceListener;
  static const wl_data_offer_listener offerListener;
  static const wl_output_listener outputListener;
  static const wl_buffer_listener bufferListener;

  DescriptorWatch watch_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_data_device_manager* devices_ = nullptr;
  wl_data_device* device_ = nullptr;
  wl_output* output_ = nullptr;
  std::shared_ptr<void> displayWatch_;
  std::map<wl_data_offer*, OfferState> offers_;
  std::set<ShmBuffer*> buffers_;
  Drag drag_;
  QTimer periodic_;
  QTimer readTimeout_;
};

// One panel's surface, shared by its Panel and a drag that passes over it.
class LayerSurface final : public std::enable_shared_from_this<LayerSurface> {
public:
  LayerSurface(std::shared_ptr<LayerShellClient> client, std::shared_ptr<PanelView> view,
               const Rect& frame, const PanelSettings& settings)
      : client_(std::move(client)), view_(std::move(view)), settings_(settings), frame_(frame) {
    takesFiles_ = std::find(settings.dropTypes.begin(), settings.dropTypes.end(),
                            DragType::fileURL) != settings.dropTypes.end();
  }
  ~LayerSurface() { destroySurface(); }

  const std::shared_ptr<PanelView>& view() const { return view_; }
  bool detached() const { return detached_; }
  bool takesFiles() const { return takesFiles_; }
  int height() const { return pixels().height(); }
  Rect frame() const { return frame_; }

  // A drag still over the panel holds it no longer than the callback in hand.
  void detach() {
    detached_ = true;
    destroySurface();
    client_->forget(this);
  }

  void setFrame(const Rect& frame) {
    frame_ = frame;
    if (!layer_ || !wanted_) return;
    place();
    if (configured_)
      draw();
    else
      wl_surface_commit(surface_);
    client_->flush();
  }

  void show() {
    if (detached_) return;
    if (wanted_ && configured_) return;
    wanted_ = true;
    if (!layer_) makeSurface();
    if (!layer_) return;
    place();
    wl_surface_commit(surface_);
    client_->flush();
  }

  void hide() {
    wanted_ = false;
    redrawSoon_ = false;
    if (!surface_) return;
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    configured_ = false;
    client_->flush();
  }

  void setNeedsDisplay() {
    if (redrawSoon_ || !wanted_) return;
    redrawSoon_ = true;
    QTimer::singleShot(0, [weak = weak_from_this()] {
      if (const auto self = weak.lock()) {
        self->redrawSoon_ = false;
        self->draw();
      }
    });
  }

  void draw() {
    if (detached_ || !wanted_ || !configured_ || !surface_) return;
    const QRect area = pixels();
    const int width = std::max(1, area.width());
    const int height = std::max(1, area.height());
    const int scale = std::max(1, client_->scale);
    ShmBuffer* buffer = client_->makeBuffer(width * scale, height * scale);
    if (!buffer) return;
    {
      QImage image(static_cast<uchar*>(buffer->data), width * scale, height * scale,
                   width * scale * 4, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(scale);
      image.fill(settings_.clearBackground ? QColor(Qt::transparent)
                                           : QGuiApplication::palette().color(QPalette::Window));
      QPainter painter(&image);
      const auto view = view_;
      paintPanel(painter, *view, settings_, QSizeF(width, height), QRect(0, 0, width, height));
    }
    wl_surface_set_buffer_scale(surface_, scale);
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    wl_surface_damage(surface_, 0, 0, width, height);
    wl_surface_commit(surface_);
    client_->flush();
  }

private:
  static const zwlr_layer_surface_v1_listener layerListener;

  // The frame in the output's pixels, from its top left.
  QRect pixels() const {
    QRect area = toQtPixels(frame_);
    if (const QScreen* primary = QGuiApplication::primaryScreen())
      area.translate(-primary->geometry().topLeft());
    return area;
  }

  void makeSurface() {
    surface_ = wl_compositor_create_surface(client_->compositor);
    if (!surface_) return;
    layer_ = zwlr_layer_shell_v1_get_layer_surface(client_->layerShell, surface_, nullptr,
                                                   ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tallowmere");
    zwlr_layer_surface_v1_add_listener(layer_, &layerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed exactly where asked, neither moved by other surfaces' zones nor moving them.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    client_->surfaces[surface_] = weak_from_this();
  }

  void place() {
    const QRect area = pixels();
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(std::max(1, area.width())),
                                   static_cast<std::uint32_t>(std::max(1, area.height())));
    zwlr_layer_surface_v1_set_margin(layer_, area.y(), 0, 0, area.x());
  }

  void destroySurface() {
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    layer_ = nullptr;
    if (surface_) {
      client_->surfaces.erase(surface_);
      wl_surface_destroy(surface_);
    }
    surface_ = nullptr;
    configured_ = false;
    client_->flush();
  }

  void configure(std::uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    configured_ = true;
    if (wanted_) draw();
    client_->flush();
  }

  // The compositor took the surface away; the next show makes another.
  void closed() {
    wanted_ = false;
    destroySurface();
  }

  std::shared_ptr<LayerShellClient> client_;
  std::shared_ptr<PanelView> view_;
  PanelSettings settings_;
  Rect frame_;
  bool takesFiles_ = false;
  bool detached_ = false;
  bool wanted_ = false;
  bool configured_ = false;
  bool redrawSoon_ = false;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layer_ = nullptr;
};

const zwlr_layer_surface_v1_listener LayerSurface::layerListener{
    .configure = [](void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t,
                    std::uint32_t) { static_cast<LayerSurface*>(data)->configure(serial); },
    .closed = [](void* data,
                 zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->closed(); },
};

namespace {

class LayerShellPanel final : public Panel {
public:
  explicit LayerShellPanel(std::shared_ptr<LayerSurface> surface) : surface_(std::move(surface)) {
    surface_->view()->setFrame({{0, 0}, surface_->frame().size});
    surface_->view()->setWindow(this);
  }
  ~LayerShellPanel() override {
    surface_->view()->setWindow(nullptr);
    surface_->detach();
  }

  Rect frame() const override { return surface_->frame(); }
  void setFrame(const Rect& frame, bool) override {
    surface_->view()->setFrame({{0, 0}, frame.size});
    surface_->setFrame(frame);
  }
  void hide() override { surface_->hide(); }
  void showWithoutActivating() override { surface_->show(); }
  Rect rectToScreen(const Rect& r) const override {
    const Rect frame = surface_->frame();
    const Rect v = surface_->view()->frame();
    return {{frame.minX() + v.minX() + r.minX(), frame.maxY() - (v.minY() + r.maxY())}, r.size};
  }
  void setNeedsDisplay() override { surface_->setNeedsDisplay(); }

private:
  std::shared_ptr<LayerSurface> surface_;
};

} // namespace

const wl_registry_listener LayerShellClient::registryListener{
    .global =
        [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
           std::uint32_t version) {
          static_cast<LayerShellClient*>(data)->bind(registry, name, interface, version);
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

const wl_data_device_listener LayerShellClient::deviceListener{
    .data_offer =
        [](void* data, wl_data_device*, wl_data_offer* offer) {
          static_cast<LayerShellClient*>(data)->offered(offer);
        },
    .enter =
        [](void* data, wl_data_device*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y, wl_data_offer* offer) {
          static_cast<LayerShellClient*>(data)->entered(serial, surface, x, y, offer);
        },
    .leave = [](void* data, wl_data_device*) { static_cast<LayerShellClient*>(data)->left(); },
    .motion = [](void* data, wl_data_device*, std::uint32_t, wl_fixed_t x,
                 wl_fixed_t y) { static_cast<LayerShellClient*>(data)->moved(x, y); },
    .drop = [](void* data, wl_data_device*) { static_cast<LayerShellClient*>(data)->dropped(); },
    .selection =
        [](void* data, wl_data_device*, wl_data_offer* offer) {
          static_cast<LayerShellClient*>(data)->selection(offer);
        },
};

const wl_data_offer_listener LayerShellClient::offerListener{
    .offer =
        [](void* data, wl_data_offer* offer, const char* type) {
          auto& offers = static_cast<LayerShellClient*>(data)->offers_;
          if (std::string_view(type) == uriList) offers[offer].uriList = true;
        },
    .source_actions =
        [](void* data, wl_data_offer* offer, std::uint32_t actions) {
          auto* client = static_cast<LayerShellClient*>(data);
          client->offers_[offer].sourceActions = actions;
          if (client->drag_.offer == offer) client->drag_.sourceActions = actions;
        },
    .action = [](void*, wl_data_offer*, std::uint32_t) {},
};

const wl_output_listener LayerShellClient::outputListener{
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   std::int32_t, const char*, const char*, std::int32_t) {},
    .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*,
                std::int32_t factor) { static_cast<LayerShellClient*>(data)->scale = factor; },
    .name = nullptr,
    .description = nullptr,
};

const wl_buffer_listener LayerShellClient::bufferListener{
    .release =
        [](void* data, wl_buffer*) {
          auto* buffer = static_cast<ShmBuffer*>(data);
          // The client frees the record itself with the next frame it draws.
          wl_buffer_destroy(buffer->buffer);
          munmap(buffer->data, buffer->size);
          buffer->buffer = nullptr;
        },
};

LayerShellClient::LayerShellClient(DescriptorWatch watch) : watch_(std::move(watch)) {
  display_ = wl_display_connect(nullptr);
  if (!display_)
    throw std::system_error(errno ? errno : ECONNREFUSED, std::generic_category(),
                            "wl_display_connect");
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registryListener, this);
  // The globals, then what the bound ones tell at once (the output's scale).
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0)
    throw std::system_error(wl_display_get_error(display_), std::generic_category(),
                            "wl_display_roundtrip");
  if (!compositor || !shm || !layerShell || !seat_ || !devices_)
    throw std::system_error(ENOTSUP, std::generic_category(), "layer shell");
  periodic_.setInterval(QtPanels::periodicInterval);
  periodic_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&periodic_, &QTimer::timeout, [this] { repeat(); });
  // A source that never writes its list must not hold the drag.
  readTimeout_.setInterval(1000);
  readTimeout_.setSingleShot(true);
  QObject::connect(&readTimeout_, &QTimer::timeout, [this] { listRead(); });
}

LayerShellClient::~LayerShellClient() {
  periodic_.stop();
  readTimeout_.stop();
  drag_.readWatch.reset();
  if (drag_.reading >= 0) close(drag_.reading);
  displayWatch_.reset();
  for (ShmBuffer* buffer : buffers_) {
    if (buffer->buffer) {
      wl_buffer_destroy(buffer->buffer);
      munmap(buffer->data, buffer->size);
    }
    delete buffer;
  }
  if (drag_.offer) wl_data_offer_destroy(drag_.offer);
  for (const auto& [offer, state] : offers_)
    if (offer != drag_.offer) wl_data_offer_destroy(offer);
  if (device_) wl_data_device_destroy(device_);
  if (devices_) wl_data_device_manager_destroy(devices_);
  if (seat_) wl_seat_destroy(seat_);
  if (output_) wl_output_destroy(output_);
  if (layerShell) zwlr_layer_shell_v1_destroy(layerShell);
  if (shm) wl_shm_destroy(shm);
  if (compositor) wl_compositor_destroy(compositor);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void LayerShellClient::start() {
  device_ = wl_data_device_manager_get_data_device(devices_, seat_);
  wl_data_device_add_listener(device_, &deviceListener, this);
  displayWatch_ = watch_(wl_display_get_fd(display_), [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->readable();
  });
  flush();
}

void LayerShellClient::bind(wl_registry* registry, std::uint32_t name, std::string_view interface,
                            std::uint32_t version) {
  const auto at = [version](std::uint32_t wanted) { return std::min(version, wanted); };
  if (interface == wl_compositor_interface.name && !compositor)
    compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, at(4)));
  else if (interface == wl_shm_interface.name && !shm)
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (interface == wl_seat_interface.name && !seat_)
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (interface == wl_data_device_manager_interface.name && !devices_ && version >= 3)
    devices_ = static_cast<wl_data_device_manager*>(
        wl_registry_bind(registry, name, &wl_data_device_manager_interface, 3));
  else if (interface == zwlr_layer_shell_v1_interface.name && !layerShell)
    layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, at(3)));
  else if (interface == wl_output_interface.name && !output_ && version >= 2) {
    output_ = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(output_, &outputListener, this);
  }
}

void LayerShellClient::readable() {
  while (wl_display_prepare_read(display_) != 0)
    wl_display_dispatch_pending(display_);
  if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
    // The compositor is gone: nothing more arrives, and the panels stay as they were.
    displayWatch_.reset();
    return;
  }
  flush();
}

ShmBuffer* LayerShellClient::makeBuffer(int width, int height) {
  // Released ones first, so that a long run keeps only the frames on screen.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if ((*it)->buffer) {
      ++it;
      continue;
    }
    delete *it;
    it = buffers_.erase(it);
  }
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int fd = memfd_create("tallowmere-panel", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return nullptr;
  }
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
  auto* buffer = new ShmBuffer{
      wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888), data,
      size};
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer->buffer, &bufferListener, buffer);
  buffers_.insert(buffer);
  return buffer;
}

void LayerShellClient::offered(wl_data_offer* offer) {
  offers_[offer] = {};
  wl_data_offer_add_listener(offer, &offerListener, this);
}

void LayerShellClient::selection(wl_data_offer* offer) {
  // The clipboard is not the program's business.
  if (!offer || offer == drag_.offer) return;
  offers_.erase(offer);
  wl_data_offer_destroy(offer);
}

void LayerShellClient::entered(std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                               wl_fixed_t y, wl_data_offer* offer) {
  endDrag();
  drag_.serial = serial;
  drag_.offer = offer;
  drag_.at = {wl_fixed_to_double(x), wl_fixed_to_double(y)};
  const auto state = offers_.find(offer);
  if (state != offers_.end()) drag_.sourceActions = state->second.sourceActions;
  if (const auto found = surfaces.find(surface); found != surfaces.end())
    drag_.surface = found->second.lock();
  const bool wanted = drag_.surface && !drag_.surface->detached() && drag_.surface->takesFiles() &&
                      state != offers_.end() && state->second.uriList;
  if (!wanted) {
    if (offer) {
      wl_data_offer_accept(offer, serial, nullptr);
      wl_data_offer_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE,
                                WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE);
    }
    drag_.surface.reset();
    flush();
    return;
  }
  readList();
}

void LayerShellClient::readList() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    listRead();
    return;
  }
  wl_data_offer_receive(drag_.offer, uriList, ends[1]);
  flush();
  close(ends[1]);
  drag_.reading = ends[0];
  drag_.readWatch = watch_(ends[0], [this] {
    char chunk[4096];
    for (;;) {
      const ssize_t got = ::read(drag_.reading, chunk, sizeof chunk);
      if (got > 0) {
        drag_.list.append(chunk, static_cast<int>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) return;
      listRead();
      return;
    }
  });
  if (!drag_.readWatch) {
    listRead();
    return;
  }
  readTimeout_.start();
}

void LayerShellClient::listRead() {
  readTimeout_.stop();
  drag_.readWatch.reset();
  if (drag_.reading >= 0) close(drag_.reading);
  drag_.reading = -1;
  drag_.carried = carriedByUriList(drag_.list);
  deliverEnter();
  if (drag_.dropped) deliverDrop();
}

bool LayerShellClient::viewReachable() const {
  return drag_.surface && !drag_.surface->detached();
}

CarriedDragInfo LayerShellClient::info() const {
  return CarriedDragInfo(drag_.carried, fromWayland(drag_.sourceActions), drag_.at,
                         drag_.surface->height(), drag_.surface->view()->frame());
}

void LayerShellClient::deliverEnter() {
  if (!viewReachable() || drag_.carried.files.empty()) {
    if (drag_.offer) wl_data_offer_accept(drag_.offer, drag_.serial, nullptr);
    flush();
    return;
  }
  drag_.entered = true;
  const auto surface = drag_.surface;
  const auto view = surface->view();
  CarriedDragInfo dragInfo = info();
  answer(view->draggingEntered(dragInfo));
  if (view->wantsPeriodicDraggingUpdates()) periodic_.start();
}

void LayerShellClient::answer(DragOperationMask operation) {
  drag_.offered = operation;
  const std::uint32_t action = toWayland(operation);
  if (!drag_.offer) return;
  if (action != WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE && (drag_.sourceActions & action)) {
    wl_data_offer_accept(drag_.offer, drag_.serial, uriList);
    wl_data_offer_set_actions(
        drag_.offer,
        WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY | WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE, action);
  } else {
    drag_.offered = DragOperation::none;
    wl_data_offer_accept(drag_.offer, drag_.serial, nullptr);
    wl_data_offer_set_actions(drag_.offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE,
                              WL_DATA_DEVICE_MANAGER_DND_ACTION_NONE);
  }
  flush();
}

void LayerShellClient::moved(wl_fixed_t x, wl_fixed_t y) {
  drag_.at = {wl_fixed_to_double(x), wl_fixed_to_double(y)};
  if (!drag_.entered || !viewReachable()) return;
  const auto surface = drag_.surface;
  const auto view = surface->view();
  CarriedDragInfo dragInfo = info();
  answer(view->draggingUpdated(dragInfo));
}

void LayerShellClient::repeat() {
  if (!drag_.entered || !viewReachable()) {
    periodic_.stop();
    return;
  }
  const auto surface = drag_.surface;
  const auto view = surface->view();
  CarriedDragInfo dragInfo = info();
  answer(view->draggingUpdated(dragInfo));
}

void LayerShellClient::left() {
  periodic_.stop();
  if (drag_.entered && viewReachable()) {
    const auto surface = drag_.surface;
    const auto view = surface->view();
    CarriedDragInfo dragInfo = info();
    drag_.entered = false;
    view->draggingExited(dragInfo);
  }
  endDrag();
}

void LayerShellClient::dropped() {
  periodic_.stop();
  // Not yet told of the drag: the list comes first, then the drop.
  if (drag_.reading >= 0) {
    drag_.dropped = true;
    return;
  }
  deliverDrop();
}

void LayerShellClient::deliverDrop() {
  drag_.dropped = false;
  if (!drag_.entered || !viewReachable()) {
    endDrag();
    return;
  }
  const auto surface = drag_.surface;
  const auto view = surface->view();
  CarriedDragInfo dragInfo = info();
  bool taken = false;
  if (drag_.offered != DragOperation::none) {
    taken = view->prepareForDragOperation(dragInfo) && view->performDragOperation(dragInfo);
  } else {
    view->draggingExited(dragInfo);
  }
  if (taken && drag_.offer) wl_data_offer_finish(drag_.offer);
  drag_.entered = false;
  view->draggingEnded(dragInfo);
  endDrag();
}

void LayerShellClient::endDrag() {
  periodic_.stop();
  readTimeout_.stop();
  drag_.readWatch.reset();
  if (drag_.reading >= 0) close(drag_.reading);
  if (drag_.offer) {
    offers_.erase(drag_.offer);
    wl_data_offer_destroy(drag_.offer);
  }
  drag_ = Drag{};
  flush();
}

void LayerShellClient::forget(LayerSurface* surface) {
  if (drag_.surface.get() == surface) drag_.surface.reset();
}

LayerShellPanels::LayerShellPanels(DescriptorWatch watch)
    : client_(std::make_shared<LayerShellClient>(std::move(watch))) {
  client_->start();
}

LayerShellPanels::~LayerShellPanels() = default;

std::unique_ptr<Panel> LayerShellPanels::makeFloatingCard(std::shared_ptr<PanelView> view,
                                                          const Rect& frame,
                                                          const PanelSettings& settings) {
  auto panel = std::make_unique<LayerShellPanel>(
      std::make_shared<LayerSurface>(client_, std::move(view), frame, settings));
  client_->dispatchPending();
  return panel;
}

} // namespace tallowmere
