// A console file that includes the top layer: what the folder check refuses.
#include "catalogue/main_menu.hpp"
