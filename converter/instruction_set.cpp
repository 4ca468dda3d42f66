#include "converter/instruction_set.hpp"

namespace ravlin::converter {

namespace {

bool processor_runs_wide_loops() {
#if defined(RAVLIN_HAS_WIDE_LOOPS)
  __builtin_cpu_init();  // may run before the processor is otherwise looked at
  // An int of GCC's, a bool of Clang's.
  return static_cast<bool>(__builtin_cpu_supports("avx2")) &&
         static_cast<bool>(__builtin_cpu_supports("bmi")) &&
         static_cast<bool>(__builtin_cpu_supports("bmi2")) &&
         static_cast<bool>(__builtin_cpu_supports("popcnt"));
#else
  return false;
#endif
}

}  // namespace

InstructionSet usable_instructions(InstructionSet wanted) {
  static const bool wide = processor_runs_wide_loops();
  return wanted == InstructionSet::wide && wide ? InstructionSet::wide : InstructionSet::baseline;
}

}  // namespace ravlin::converter
