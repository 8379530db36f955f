#pragma once

#include "platform/linux/descriptor_watch.h"

namespace tallowmere {

// Descriptors watched by the Qt event loop of the main thread. Needs a QCoreApplication.
DescriptorWatch qtDescriptorWatch();

} // namespace tallowmere
