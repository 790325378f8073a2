#pragma once

namespace pwk {

// Lists the bound collection ordered by the artist's first two characters, sixteen to a page.
void ViewCollection();

}  // namespace pwk
