#include "platform/qt/windows_model.h"

#include <QFontDatabase>
#include <QVariantList>
#include <QVariantMap>

namespace tallowmere {
namespace {

QString text(const std::string& value) {
  return QString::fromStdString(value);
}

QVariantMap button(const ViewButton& button) {
  return {
      {"title", text(button.title)}, {"enabled", button.enabled}, {"prominent", button.prominent}};
}

QVariantList controls(const std::vector<ViewControl>& row) {
  QVariantList list;
  for (const auto& control : row) {
    QVariantMap entry = button(control.button);
    entry["kind"] = control.kind == ViewControl::Kind::button   ? "button"
                    : control.kind == ViewControl::Kind::spacer ? "spacer"
                                                                : "progress";
    entry["index"] = static_cast<int>(list.size());
    list.push_back(entry);
  }
  return list;
}

QVariant confirmation(const std::optional<Confirmation>& asked) {
  if (!asked) return QVariantMap{};
  return QVariantMap{{"title", text(asked->title)},
                     {"message", text(asked->message)},
                     {"cancel", text(asked->cancel.title)},
                     {"destructive", text(asked->destructive.title)}};
}

QString position(PermissionRow::Position position) {
  switch (position) {
  case PermissionRow::Position::before:
    return "before";
  case PermissionRow::Position::current:
    return "current";
  case PermissionRow::Position::after:
    break;
  }
  return "after";
}

QString status(PermissionRow::Status status) {
  switch (status) {
  case PermissionRow::Status::skipped:
    return "skipped";
  case PermissionRow::Status::allowed:
    return "allowed";
  case PermissionRow::Status::absent:
    return "absent";
  case PermissionRow::Status::text:
    return "text";
  case PermissionRow::Status::none:
    break;
  }
  return "none";
}

// The title font, or the desktop's serif face where it is not installed.
QString titleFamily() {
  return QFontDatabase::hasFamily("Georgia") ? QStringLiteral("Georgia") : QStringLiteral("serif");
}

template <typename Screen>
const std::vector<ViewControl>* actionsOf(const WindowContent::Screen& screen) {
  const auto* held = std::get_if<Screen>(&screen);
  return held ? &held->actions : nullptr;
}

} // namespace

WindowsModel::WindowsModel(std::shared_ptr<WindowContent> content)
    : content_(std::move(content)), screen_(content_->screen()),
      properties_(new QQmlPropertyMap()) {
  properties_->insert("press", QString());
  properties_->insert("titleFamily", titleFamily());
  QObject::connect(properties_, &QQmlPropertyMap::valueChanged, properties_,
                   [this](const QString& key, const QVariant& value) {
                     if (key != "press") return;
                     const QString what = value.toString();
                     properties_->insert("press", QString());
                     if (!what.isEmpty()) pressed(what);
                   });
  observing_ = content_->observe([this] { update(); });
  update();
}

WindowsModel::~WindowsModel() {
  delete properties_.data();
}

QString WindowsModel::view() const {
  switch (screen_.index()) {
  case 0:
    return "setup";
  case 1:
    return "reconnect";
  default:
    return "notice";
  }
}

void WindowsModel::update() {
  screen_ = content_->screen();
  QQmlPropertyMap& map = *properties_;
  if (const auto* setup = std::get_if<SetupScreen>(&screen_)) {
    map.insert("step", setup->step);
    map.insert("ready", setup->ready);
    map.insert("reduceMotion", setup->reduceMotion);
    map.insert("product", text(setup->product));
    map.insert("header", text(setup->header));
    map.insert("title", text(setup->title));
    map.insert("body", text(setup->body));
    QVariantList rows;
    for (const auto& row : setup->permissions)
      rows.push_back(QVariantMap{{"symbol", text(row.symbol)},
                                 {"title", text(row.title)},
                                 {"position", position(row.position)},
                                 {"status", status(row.status)},
                                 {"statusText", text(row.statusText)}});
    map.insert("permissions", rows);
    map.insert("privacyNote", text(setup->privacyNote));
    map.insert("privacy", setup->privacy ? text(setup->privacy->title) : QString());
    map.insert("alwaysCopyLabel", text(setup->alwaysCopyLabel));
    map.insert("alwaysCopy", setup->alwaysCopy);
    map.insert("readyNote", text(setup->readyNote));
    map.insert("loginTitle", text(setup->startAtLoginTitle));
    map.insert("startAtLogin", setup->startAtLogin);
    map.insert("actions", controls(setup->actions));
    map.insert("confirmation", confirmation(setup->confirmation));
  } else if (const auto* reconnect = std::get_if<ReconnectScreen>(&screen_)) {
    map.insert("title", text(reconnect->title));
    map.insert("body", text(reconnect->body));
    map.insert("actions", controls(reconnect->actions));
    map.insert("confirmation", confirmation(reconnect->confirmation));
  } else if (const auto* notice = std::get_if<NoticeScreen>(&screen_)) {
    map.insert("title", text(notice->title));
    QVariantList paragraphs;
    for (const auto& paragraph : notice->paragraphs)
      paragraphs.push_back(
          QVariantMap{{"text", text(paragraph.text)}, {"heading", paragraph.heading}});
    map.insert("paragraphs", paragraphs);
  }
}

void WindowsModel::pressed(const QString& what) {
  // Copied before it runs: the action may change the content, and with it this screen.
  std::function<void()> action;
  if (what.startsWith("action:")) {
    const auto* row = std::holds_alternative<SetupScreen>(screen_)
                          ? actionsOf<SetupScreen>(screen_)
                          : actionsOf<ReconnectScreen>(screen_);
    bool valid = false;
    const int index = what.mid(7).toInt(&valid);
    if (row && valid && index >= 0 && index < static_cast<int>(row->size())) {
      const auto& control = (*row)[static_cast<std::size_t>(index)];
      if (control.kind == ViewControl::Kind::button && control.button.enabled)
        action = control.button.action;
    }
  } else if (const auto* setup = std::get_if<SetupScreen>(&screen_)) {
    if (what == "privacy" && setup->privacy) action = setup->privacy->action;
    if (what.startsWith("copy:") && setup->setAlwaysCopy)
      action = [set = setup->setAlwaysCopy, on = what == "copy:true"] { set(on); };
    if (what.startsWith("login:") && setup->setStartAtLogin) {
      const auto set = setup->setStartAtLogin;
      // The switch shows what the session will do, at once, also when the change failed.
      set(what == "login:true");
      update();
      return;
    }
  }
  if (what == "cancel" || what == "destructive") {
    const std::optional<Confirmation>* asked = nullptr;
    if (const auto* setup = std::get_if<SetupScreen>(&screen_)) asked = &setup->confirmation;
    if (const auto* reconnect = std::get_if<ReconnectScreen>(&screen_))
      asked = &reconnect->confirmation;
    if (asked && *asked)
      action = what == "cancel" ? (*asked)->cancel.action : (*asked)->destructive.action;
  }
  if (action) action();
}

} // namespace tallowmere
