/*
 * Looks up a media table entry by its letter.
 */
#include "store/media.hpp"

#include <stdexcept>

namespace pwk {

const MediaType& MediaByLetter(char letter) {
  for (const MediaType& media : kMediaTypes)
    if (media.letter == letter) return media;
  // Case counts: 'd' ends here.
  throw std::invalid_argument("no media type for this letter");
}

}  // namespace pwk
