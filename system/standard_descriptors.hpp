// Started with standard input, output or error closed, a program would get
// that descriptor for the first file it opens, and a message meant for the
// console would be written into that file.
#pragma once

namespace ravlin::system {

// Opens /dev/null on each of descriptors 0 to 2 that is closed. 0, or the
// error number when that fails.
int fill_closed_standard_descriptors();

}  // namespace ravlin::system
