#include <unistd.h>

#include "frontend/command_line.hpp"
#include "frontend/file_result.hpp"
#include "system/exit_status.hpp"
#include "system/file_io.hpp"
#include "system/standard_descriptors.hpp"

int main(int argc, char** argv) {
  // Else a message or a screen meant for the console could land in the
  // first file the program opens: a BBS file, the report.
  if (const int error = ravlin::system::fill_closed_standard_descriptors(); error != 0) {
    ravlin::system::write_all(
        STDERR_FILENO, "ravlin: " + ravlin::frontend::cant("open", "/dev/null", error) + "\n");
    return ravlin::system::exit_status::failed;
  }
  return ravlin::frontend::run_command_line(argc, argv);
}
