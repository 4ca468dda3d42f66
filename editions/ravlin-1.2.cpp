#include "driver.hpp"
#include "profiles.hpp"

int main(int argc, char** argv) {
  return ravlin::run(ravlin::edition_1_2, argc, argv);
}
