#include "graph/collection_graph.hpp"

namespace pwk {

void CollectionGraph() {}  // not built yet

}  // namespace pwk
