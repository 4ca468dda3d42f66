/*
 * Views what GNU strerror_r returns, which may lie outside buffer_.
 */
#include "system/error_text.hpp"

#include <cstring>

namespace ravlin::system {

ErrorText::ErrorText(int error) : text_(::strerror_r(error, buffer_.data(), buffer_.size())) {}

}  // namespace ravlin::system
