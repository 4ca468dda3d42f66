// The instructions the core's hot loops are built for. Every processor of
// the family runs the baseline; most made since 2013 also have AVX2 and the
// bit instructions that came with it (BMI1, BMI2, POPCNT), with which the
// masks are classified 32 bytes at a time and each scan step takes fewer
// instructions. The loops are built both ways from the same source, and the
// processor's own is chosen when a conversion starts.
#pragma once

#include <cstdint>

namespace ravlin::converter {

enum class InstructionSet : std::uint8_t {
  baseline,
  wide,  // AVX2, BMI1, BMI2 and POPCNT
};

// The wide loops are built on x86-64 with GCC or Clang; elsewhere the
// wide set is the baseline. RAVLIN_WIDE_LOOP marks a function built for the
// wide set, to be called only where usable_instructions(wide) is wide.
#if defined(__x86_64__) && defined(__GNUC__)
#define RAVLIN_HAS_WIDE_LOOPS 1
#define RAVLIN_WIDE_LOOP [[gnu::target("avx2,bmi,bmi2,popcnt")]]
#else
#define RAVLIN_WIDE_LOOP
#endif

// The set of the two that the processor runs: wanted, or the baseline
// when wanted is wide and the processor (or the build) lacks it.
InstructionSet usable_instructions(InstructionSet wanted);

// The widest set the processor runs.
inline InstructionSet best_instructions() {
  return usable_instructions(InstructionSet::wide);
}

}  // namespace ravlin::converter
