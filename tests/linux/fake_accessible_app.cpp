#include "tests/linux/fake_accessible_app.h"

#include "tests/linux/served_bus.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tallowmere::testing {
namespace {

constexpr const char* rootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* nullPath = "/org/a11y/atspi/null";

constexpr const char* treeInterfaces =
    "<node>"
    "<interface name='org.a11y.atspi.Accessible'>"
    "<method name='GetRole'><arg type='u' direction='out'/></method>"
    "<method name='GetRoleName'><arg type='s' direction='out'/></method>"
    "<method name='GetState'><arg type='au' direction='out'/></method>"
    "<method name='GetChildAtIndex'><arg type='i' direction='in'/>"
    "<arg type='(so)' direction='out'/></method>"
    "<method name='GetIndexInParent'><arg type='i' direction='out'/></method>"
    "<method name='GetRelationSet'><arg type='a(ua(so))' direction='out'/></method>"
    "<method name='GetInterfaces'><arg type='as' direction='out'/></method>"
    "<property name='Name' type='s' access='read'/>"
    "<property name='Parent' type='(so)' access='read'/>"
    "<property name='ChildCount' type='i' access='read'/>"
    "</interface>"
    "<interface name='org.a11y.atspi.Component'>"
    "<method name='GetExtents'><arg type='u' direction='in'/>"
    "<arg type='(iiii)' direction='out'/></method>"
    "<method name='GetAccessibleAtPoint'><arg type='i' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='(so)' direction='out'/></method>"
    "</interface>"
    "<interface name='org.a11y.atspi.Text'>"
    "<method name='GetText'><arg type='i' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='s' direction='out'/></method>"
    "<property name='CharacterCount' type='i' access='read'/>"
    "</interface>"
    "<interface name='org.a11y.atspi.Table'>"
    "<method name='GetRowAtIndex'><arg type='i' direction='in'/>"
    "<arg type='i' direction='out'/></method>"
    "<method name='GetAccessibleAt'><arg type='i' direction='in'/>"
    "<arg type='i' direction='in'/><arg type='(so)' direction='out'/></method>"
    "<property name='NColumns' type='i' access='read'/>"
    "</interface>"
    "<interface name='org.a11y.atspi.Application'>"
    "<property name='ToolkitName' type='s' access='read'/>"
    "<property name='Version' type='s' access='read'/>"
    "</interface>"
    "<interface name='org.a11y.Bus'>"
    "<method name='GetAddress'><arg type='s' direction='out'/></method>"
    "</interface>"
    "<interface name='org.freedesktop.FileManager1'>"
    "<property name='OpenWindowsWithLocations' type='a{sas}' access='read'/>"
    "</interface>"
    "<interface name='org.a11y.atspi.Collection'>"
    "<method name='GetMatches'><arg type='(aiia{ss}iaiiasib)' direction='in'/>"
    "<arg type='u' direction='in'/><arg type='i' direction='in'/><arg type='b' direction='in'/>"
    "<arg type='a(so)' direction='out'/></method>"
    "</interface>"
    "</node>";

} // namespace

struct FakeAccessibleApp::Serving {
  std::string address;
  std::vector<FakeNode> nodes;
  OpenWindows openWindows;
  std::map<std::string, std::size_t> byPath; // the bus path of each node
  std::string appName;                       // the application connection's unique name
  std::unique_ptr<ServingThread> thread;
  std::atomic<std::chrono::milliseconds::rep> delayMs{0};
  std::atomic<bool> collections{false};
  mutable std::mutex mutex;
  std::vector<std::chrono::steady_clock::time_point> arrivals; // under the mutex

  // The call arrived: noted, then answered after the delay.
  void arrived() {
    {
      const std::lock_guard lock(mutex);
      arrivals.push_back(std::chrono::steady_clock::now());
    }
    if (const auto delay = delayMs.load(); delay > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }

  std::string busPath(const std::string& path) const {
    return path.empty() ? std::string(nullPath) : "/t/" + path;
  }
  GVariant* ref(const std::string& path) const {
    if (path.empty()) return g_variant_new("(so)", "", nullPath);
    if (path == "/app") return g_variant_new("(so)", appName.c_str(), rootPath);
    return g_variant_new("(so)", appName.c_str(), busPath(path).c_str());
  }
  std::string parentOf(const std::string& path) const {
    for (const auto& node : nodes)
      for (const auto& child : node.children)
        if (child == path) return node.path;
    return "/app";
  }

  // A node, or the application's root (index nodes.size()), by its bus path.
  const FakeNode* find(const std::string& busPathText) const {
    const auto found = byPath.find(busPathText);
    return found == byPath.end() ? nullptr : &nodes[found->second];
  }

  GVariant* call(const std::string& path, const std::string& method, GVariant* parameters) {
    if (method == "GetAddress") return g_variant_new("(s)", address.c_str());
    const bool root = path == rootPath;
    const FakeNode* node = find(path);
    if (!root && node == nullptr) return nullptr;
    if (method == "GetRole") return g_variant_new("(u)", root ? 75u : node->role);
    if (method == "GetRoleName") return g_variant_new("(s)", root ? "application" : "");
    if (method == "GetState") {
      guint32 words[2] = {0, 0};
      if (!root)
        for (const unsigned state : node->states)
          words[state / 32] |= 1u << (state % 32);
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("au"));
      g_variant_builder_add(&builder, "u", words[0]);
      g_variant_builder_add(&builder, "u", words[1]);
      return g_variant_new("(au)", &builder);
    }
    if (method == "GetChildAtIndex") {
      gint32 index = 0;
      g_variant_get(parameters, "(i)", &index);
      if (root) return g_variant_new("(@(so))", ref(index == 0 ? nodes.front().path : ""));
      const bool inside = index >= 0 && static_cast<std::size_t>(index) < node->children.size();
      return g_variant_new("(@(so))", ref(inside ? node->children[index] : ""));
    }
    if (method == "GetIndexInParent") {
      if (root) return g_variant_new("(i)", 0);
      const FakeNode* up = find(busPath(parentOf(node->path)));
      gint32 index = 0;
      if (up != nullptr)
        for (std::size_t i = 0; i < up->children.size(); ++i)
          if (up->children[i] == node->path) index = static_cast<gint32>(i);
      return g_variant_new("(i)", index);
    }
    if (method == "GetRelationSet") {
      GVariantBuilder set;
      g_variant_builder_init(&set, G_VARIANT_TYPE("a(ua(so))"));
      if (!root)
        for (const auto& [type, target] : node->relations) {
          GVariantBuilder targets;
          g_variant_builder_init(&targets, G_VARIANT_TYPE("a(so)"));
          g_variant_builder_add_value(&targets, ref(target));
          g_variant_builder_add(&set, "(ua(so))", type, &targets);
        }
      return g_variant_new("(a(ua(so)))", &set);
    }
    if (method == "GetInterfaces") {
      GVariantBuilder list;
      g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&list, "s", "org.a11y.atspi.Accessible");
      if (root) g_variant_builder_add(&list, "s", "org.a11y.atspi.Application");
      if (!root && node->extents) g_variant_builder_add(&list, "s", "org.a11y.atspi.Component");
      if (!root && node->text) g_variant_builder_add(&list, "s", "org.a11y.atspi.Text");
      if (!root && node->columns) g_variant_builder_add(&list, "s", "org.a11y.atspi.Table");
      return g_variant_new("(as)", &list);
    }
    if (root) return nullptr;
    if (method == "GetExtents") {
      if (!node->extents) return nullptr;
      const auto& e = *node->extents;
      return g_variant_new("((iiii))", e[0], e[1], e[2], e[3]);
    }
    if (method == "GetAccessibleAtPoint") {
      gint32 x = 0, y = 0;
      guint32 type = 0;
      g_variant_get(parameters, "(iiu)", &x, &y, &type);
      if (!node->extents) return nullptr;
      std::string hit;
      if (node->answersAtPoint)
        for (const auto& child : node->children) {
          const FakeNode* inner = find(busPath(child));
          if (inner == nullptr || !inner->extents) continue;
          const auto& e = *inner->extents;
          if (x >= e[0] && y >= e[1] && x < e[0] + e[2] && y < e[1] + e[3]) hit = child;
        }
      return g_variant_new("(@(so))", ref(hit));
    }
    if (method == "GetText") {
      if (!node->text) return nullptr;
      return g_variant_new("(s)", node->text->c_str());
    }
    if (method == "GetMatches") return matches(*node, parameters);
    if (method == "GetRowAtIndex" || method == "GetAccessibleAt") {
      if (!node->columns) return nullptr;
      gint32 a = 0, b = 0;
      if (method == "GetRowAtIndex") {
        g_variant_get(parameters, "(i)", &a);
        const auto row = node->rowOfIndex.find(a);
        return g_variant_new("(i)", row == node->rowOfIndex.end() ? -1 : row->second);
      }
      g_variant_get(parameters, "(ii)", &a, &b);
      const auto cell = node->cells.find({a, b});
      return g_variant_new("(@(so))", ref(cell == node->cells.end() ? "" : cell->second));
    }
    return nullptr;
  }

  // The descendants in the tree's order that hold every state and one of the roles of the
  // rule; the rest of the rule is not read.
  GVariant* matches(const FakeNode& from, GVariant* parameters) {
    if (!collections) return nullptr;
    GVariant* rule = nullptr;
    guint32 order = 0;
    gint32 count = 0;
    gboolean traverse = FALSE;
    g_variant_get(parameters, "(@(aiia{ss}iaiiasib)uib)", &rule, &order, &count, &traverse);
    const auto words = [rule](gsize index) {
      GVariant* array = g_variant_get_child_value(rule, index);
      std::vector<std::uint32_t> values;
      for (gsize i = 0; i < g_variant_n_children(array); ++i) {
        gint32 value = 0;
        g_variant_get_child(array, i, "i", &value);
        values.push_back(static_cast<std::uint32_t>(value));
      }
      g_variant_unref(array);
      return values;
    };
    const auto has = [](const std::vector<std::uint32_t>& set, unsigned bit) {
      return bit / 32 < set.size() && (set[bit / 32] & (1u << (bit % 32))) != 0;
    };
    const auto states = words(0);
    const auto roles = words(4);
    g_variant_unref(rule);
    GVariantBuilder found;
    g_variant_builder_init(&found, G_VARIANT_TYPE("a(so)"));
    gint32 left = count > 0 ? count : INT32_MAX;
    std::vector<std::string> pending(from.children.rbegin(), from.children.rend());
    while (!pending.empty() && left > 0) {
      const FakeNode* node = find(busPath(pending.back()));
      pending.pop_back();
      if (node == nullptr) continue;
      bool all = has(roles, node->role);
      for (unsigned state = 0; state < 64; ++state)
        if (has(states, state) &&
            std::find(node->states.begin(), node->states.end(), state) == node->states.end())
          all = false;
      if (all) {
        g_variant_builder_add_value(&found, ref(node->path));
        --left;
      }
      if (traverse) pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
    return g_variant_new("(a(so))", &found);
  }

  GVariant* property(const std::string& path, const std::string& interface,
                     const std::string& name) {
    if (name == "OpenWindowsWithLocations") {
      GVariantBuilder windows;
      g_variant_builder_init(&windows, G_VARIANT_TYPE("a{sas}"));
      for (const auto& [window, locations] : openWindows) {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
        for (const auto& location : locations)
          g_variant_builder_add(&list, "s", location.c_str());
        g_variant_builder_add(&windows, "{sas}", window.c_str(), &list);
      }
      return g_variant_builder_end(&windows);
    }
    const bool root = path == rootPath;
    const FakeNode* node = find(path);
    if (!root && node == nullptr) return nullptr;
    if (name == "Name") return g_variant_new_string(root ? "fake" : node->name.c_str());
    if (name == "Parent") return root ? ref("") : ref(parentOf(node->path));
    if (name == "ChildCount")
      return g_variant_new_int32(root ? 1 : static_cast<gint32>(node->children.size()));
    if (interface == "org.a11y.atspi.Application") {
      if (!root) return nullptr;
      return g_variant_new_string(name == "ToolkitName" ? "GAIL" : "3.24");
    }
    if (root) return nullptr;
    if (name == "CharacterCount" && node->text)
      return g_variant_new_int32(static_cast<gint32>(node->text->size()));
    if (name == "NColumns" && node->columns) return g_variant_new_int32(*node->columns);
    return nullptr;
  }

  static void methodCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*,
                         const gchar* method, GVariant* parameters,
                         GDBusMethodInvocation* invocation, gpointer self) {
    static_cast<Serving*>(self)->arrived();
    GVariant* answer = static_cast<Serving*>(self)->call(path, method, parameters);
    if (answer == nullptr) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "not here");
      return;
    }
    g_dbus_method_invocation_return_value(invocation, answer);
  }

  static GVariant* getProperty(GDBusConnection*, const gchar*, const gchar* path,
                               const gchar* interface, const gchar* name, GError** error,
                               gpointer self) {
    static_cast<Serving*>(self)->arrived();
    GVariant* value = static_cast<Serving*>(self)->property(path, interface, name);
    if (value == nullptr)
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "no such property here");
    return value;
  }

  GDBusConnection* registry = nullptr;
  GDBusConnection* app = nullptr;
  GDBusNodeInfo* info = nullptr;

  bool setUp() {
    registry = connectTo(address);
    app = connectTo(address);
    info = g_dbus_node_info_new_for_xml(treeInterfaces, nullptr);
    static const GDBusInterfaceVTable vtable{
        &Serving::methodCall, &Serving::getProperty, nullptr, {}};
    if (registry == nullptr || app == nullptr || info == nullptr) return false;
    appName = g_dbus_connection_get_unique_name(app);
    bool served = true;
    const auto exportAll = [&](const std::string& path) {
      for (GDBusInterfaceInfo** each = info->interfaces; *each != nullptr; ++each)
        if (g_dbus_connection_register_object(app, path.c_str(), *each, &vtable, this, nullptr,
                                              nullptr) == 0)
          served = false;
    };
    exportAll(rootPath);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      byPath[busPath(nodes[i].path)] = i;
      exportAll(busPath(nodes[i].path));
    }
    const auto exportOne = [&](const char* path, GDBusInterfaceInfo* interface,
                               const GDBusInterfaceVTable& table) {
      return g_dbus_connection_register_object(registry, path, interface, &table, this, nullptr,
                                               nullptr) != 0;
    };
    served = served && exportOne(rootPath, info->interfaces[0], registryVtable()) &&
             exportOne("/org/a11y/bus", info->interfaces[5], vtable) &&
             ownName(registry, "org.a11y.atspi.Registry") && ownName(registry, "org.a11y.Bus");
    if (!openWindows.empty())
      served = served && exportOne("/org/freedesktop/FileManager1", info->interfaces[6], vtable) &&
               ownName(registry, "org.freedesktop.FileManager1");
    return served;
  }

  void tearDown() {
    if (info != nullptr) g_dbus_node_info_unref(info);
    for (GDBusConnection* connection : {registry, app}) {
      if (connection == nullptr) continue;
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
  }

  // The registry's root: one child, the application.
  static const GDBusInterfaceVTable& registryVtable() {
    static const GDBusInterfaceVTable table{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
          auto* serving = static_cast<Serving*>(self);
          serving->arrived();
          if (std::string_view(method) == "GetChildAtIndex") {
            gint32 index = 0;
            g_variant_get(parameters, "(i)", &index);
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(@(so))", serving->ref(index == 0 ? "/app" : "")));
            return;
          }
          g_dbus_method_invocation_return_dbus_error(
              invocation, "org.freedesktop.DBus.Error.Failed", "not here");
        },
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
           GError** error, gpointer self) -> GVariant* {
          static_cast<Serving*>(self)->arrived();
          if (std::string_view(name) == "ChildCount") return g_variant_new_int32(1);
          g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_FAILED, "no such property here");
          return nullptr;
        },
        nullptr,
        {}};
    return table;
  }
};

FakeAccessibleApp::FakeAccessibleApp(const std::string& address, std::vector<FakeNode> nodes,
                                     OpenWindows openWindows)
    : serving_(std::make_unique<Serving>()) {
  serving_->address = address;
  serving_->nodes = std::move(nodes);
  serving_->openWindows = std::move(openWindows);
  Serving* serving = serving_.get();
  serving_->thread = std::make_unique<ServingThread>([serving] { return serving->setUp(); },
                                                     [serving] { serving->tearDown(); });
}

FakeAccessibleApp::~FakeAccessibleApp() {
  serving_->thread.reset();
}

bool FakeAccessibleApp::ok() const {
  return serving_->thread->ok();
}

void FakeAccessibleApp::answerCollections() {
  serving_->collections = true;
}

void FakeAccessibleApp::slow(std::chrono::milliseconds delay) {
  serving_->delayMs = delay.count();
}

std::vector<std::chrono::steady_clock::time_point> FakeAccessibleApp::calls() const {
  const std::lock_guard lock(serving_->mutex);
  return serving_->arrivals;
}

} // namespace tallowmere::testing
