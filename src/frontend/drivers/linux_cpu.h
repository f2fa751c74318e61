// The processors, as /proc and /sys describe them.
#pragma once

#include <cstdint>
#include <string>

enum cpu_family {
    CPU_FAMILY_UNKNOWN,
    CPU_FAMILY_ARM,
    CPU_FAMILY_X86,
    CPU_FAMILY_MIPS,
};

/// Bits of the feature mask. The handheld has none of them.
constexpr uint64_t CPU_ARM_FEATURE_VFPV3 = 1 << 1;
constexpr uint64_t CPU_ARM_FEATURE_NEON = 1 << 2;

/// Fills the record below from the files under `root`, which is empty for the real ones. The family
/// is the handheld's, MIPS, on any machine that has a /proc/cpuinfo.
void linux_cpu_init(const std::string &root);

cpu_family linux_get_cpu_platform();
/// At least 1.
int linux_get_cpu_count();
uint64_t linux_get_cpu_features();
