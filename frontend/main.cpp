#include "frontend/command_line.hpp"

int main(int argc, char** argv) {
  return ravlin::frontend::run_command_line(argc, argv);
}
