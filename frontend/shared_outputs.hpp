// Inputs that would write the same BBS file: the same file reached twice
// is converted once; different files are all refused.
#pragma once

#include <string>
#include <string_view>

#include "frontend/collection_walk.hpp"

namespace ravlin::frontend {

// Settles every input whose BBS file another input would write too: into
// the same folder, however it was reached, under the same name.
void settle_shared_outputs(Collection& collection, std::string_view output_folder);

}  // namespace ravlin::frontend
