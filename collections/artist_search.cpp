#include "collections/artist_search.hpp"

namespace pwk {

void ArtistSearch() {}  // not built yet

}  // namespace pwk
