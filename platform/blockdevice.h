// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// What /sys tells about a block device.

namespace platform {

// The device major:minor (or, for a partition, its disk) carries the removable flag.
bool blockDeviceRemovable(unsigned major, unsigned minor);

} // namespace platform
