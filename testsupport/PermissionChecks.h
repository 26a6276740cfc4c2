#pragma once
// File permissions as an ordinary user meets them, also when the tests run as root: while a
// PermissionChecks lives, the calling thread holds none of the capabilities that override them
// (capabilities are per thread), and gets them back at its end.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane::testing {

class PermissionChecks {
public:
    PermissionChecks() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct off[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) off[cap / 32].effective &= ~(1u << (cap % 32));
        active_ = ::syscall(SYS_capset, &header_, off) == 0;
    }
    ~PermissionChecks() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionChecks(const PermissionChecks&) = delete;
    PermissionChecks& operator=(const PermissionChecks&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace corvane::testing
