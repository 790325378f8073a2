#include "collections/alphabetical_printout.hpp"

namespace pwk {

void AlphabeticalPrintout() {}  // not built yet

}  // namespace pwk
