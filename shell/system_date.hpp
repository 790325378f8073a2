#pragma once

#include "shell/screen_kit.hpp"

namespace pwk::host {

// Today in local time.
Date SystemDate();

}  // namespace pwk::host
