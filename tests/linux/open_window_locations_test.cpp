#include "platform/linux/file_manager_calls.h"

#include "tests/linux/private_bus.h"
#include "tests/linux/served_bus.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <gio/gio.h>

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

// A file manager on the bus that tells the folders of its windows, as Nautilus does.
class FakeFileManager {
public:
  FakeFileManager(const std::string& address, const char* windows)
      : windows_(windows),
        serving_([this, address] { return serve(address); }, [this] { close(); }) {}
  bool ok() const { return serving_.ok(); }

private:
  bool serve(const std::string& address) {
    connection_ = testing::connectTo(address);
    node_ = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'>"
        "<property name='OpenWindowsWithLocations' type='a{sas}' access='read'/>"
        "</interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{
        nullptr,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
           gpointer self) -> GVariant* {
          return g_variant_new_parsed(static_cast<FakeFileManager*>(self)->windows_);
        },
        nullptr,
        {}};
    return connection_ != nullptr &&
           g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                             node_->interfaces[0], &vtable, this, nullptr,
                                             nullptr) != 0 &&
           testing::ownName(connection_, "org.freedesktop.FileManager1");
  }
  void close() {
    if (node_ != nullptr) g_dbus_node_info_unref(node_);
    if (connection_ == nullptr) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  const char* windows_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  testing::ServingThread serving_; // last: it serves the members above
};

// One session bus for the process, as the program has: the calls keep the first they meet.
TEST(OpenWindowLocations, TheFileManagersWindowsGiveTheirFoldersEachOnceAndNoneWithoutIt) {
  testing::TemporaryFolder folder;
  testing::PrivateBus bus(folder.path());
  if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start here";
  testing::ScopedEnvironment session("DBUS_SESSION_BUS_ADDRESS", bus.address());

  EXPECT_TRUE(openWindowLocations().empty()) << "no file manager holds the name";
  {
    FakeFileManager manager(
        bus.address(), "{'/window/1': ['file:///home/ann/Docs', 'file:///home/ann/Docs%20Old'],"
                       " '/window/2': ['file:///home/ann/Docs', 'sftp://host/share']}");
    ASSERT_TRUE(manager.ok());
    EXPECT_EQ(openWindowLocations(),
              (std::vector<std::string>{"/home/ann/Docs", "/home/ann/Docs Old"}));
  }
  {
    FakeFileManager empty(bus.address(), "@a{sas} {}");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(openWindowLocations().empty());
  }
}

} // namespace
} // namespace tallowmere
