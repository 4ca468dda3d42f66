/*
 * Runs the driver with the 1.2 profile and returns its status.
 */
#include "editions/driver.hpp"
#include "editions/profiles.hpp"

int main(int argc, char** argv) {
  return ravlin::editions::run(ravlin::editions::edition_1_2, argc, argv);
}
