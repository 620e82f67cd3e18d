/*
 * Reads and writes a V4L2 camera's user controls through ioctl calls on its device node.
 * DeviceNode owns the descriptor for one call: it opens read-write and non-blocking, closes on
 * scope exit and retries ioctls interrupted by a signal. query_v4l2_controls walks the driver's
 * control list with the next-control flag and keeps the ones is_adjustable accepts, along with
 * their current values. apply_v4l2_controls writes each value back and reports whether every write
 * was taken.
 */
#include "platform/capture/v4l2_controls.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace capture {

namespace {

class DeviceNode {
public:
    // An empty path skips open and leaves fd_ at -1, so is_open reports false.
    explicit DeviceNode(const std::string& path) : fd_(path.empty() ? -1 : ::open(path.c_str(), O_RDWR | O_NONBLOCK)) {}
    ~DeviceNode() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeviceNode(const DeviceNode&) = delete;
    DeviceNode& operator=(const DeviceNode&) = delete;

    bool is_open() const { return fd_ >= 0; }
    int control(unsigned long request, void* argument) const {
        int result;
        // A call interrupted by a signal (EINTR) is repeated; any other failure returns -1 with
        // errno set.
        do {
            result = ::ioctl(fd_, request, argument);
        } while (result < 0 && errno == EINTR);
        return result;
    }

private:
    int fd_;
};

bool is_adjustable(const v4l2_queryctrl& query) {
    // Drops disabled, read-only and inactive controls, and any type other than integer, boolean or
    // menu.
    if (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE)) return false;
    return query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
           query.type == V4L2_CTRL_TYPE_MENU;
}

}  // namespace

std::vector<DeviceControl> query_v4l2_controls(const std::string& device_path) {
    std::vector<DeviceControl> controls;
    DeviceNode node(device_path);
    if (!node.is_open()) return controls;
    v4l2_queryctrl query{};
    // Id 0 with the next-control flag asks the driver for the first control; the loop ends at the
    // first failing query, such as when none are left.
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    while (node.control(VIDIOC_QUERYCTRL, &query) == 0) {
        if (is_adjustable(query)) {
            v4l2_control current{};
            current.id = query.id;
            // A control whose current value cannot be read is left out.
            if (node.control(VIDIOC_G_CTRL, &current) == 0) {
                DeviceControl control;
                control.id = query.id;
                // The driver's name field need not end in a 0, so strnlen bounds the copy to the
                // array.
                control.name.assign(reinterpret_cast<const char*>(query.name),
                                    strnlen(reinterpret_cast<const char*>(query.name), sizeof query.name));
                control.minimum = query.minimum;
                control.maximum = query.maximum;
                // A step of 0 is stored as 1, so a spin box built from it still moves.
                control.step = query.step > 0 ? query.step : 1;
                control.default_value = query.default_value;
                control.value = current.value;
                controls.push_back(std::move(control));
            }
        }
        // The driver wrote the found control's id into query.id; adding the flag back asks for the
        // control after it.
        query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
    }
    return controls;
}

bool apply_v4l2_controls(const std::string& device_path, const std::vector<DeviceControl>& controls) {
    DeviceNode node(device_path);
    if (!node.is_open()) return false;
    bool all_taken = true;
    for (const auto& control : controls) {
        v4l2_control value{};
        value.id = control.id;
        value.value = control.value;
        // A refused value does not stop the loop, so the remaining controls are still written.
        if (node.control(VIDIOC_S_CTRL, &value) != 0) all_taken = false;
    }
    return all_taken;
}

}  // namespace capture
