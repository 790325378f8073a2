/*
 * Copies the name and file of the media type with a given letter into the shared current
 * selection.
 */
#include "collections/media.hpp"

#include <stdexcept>

namespace pwk {

SelectedMedia CurrentMedia;

const MediaType& MediaByLetter(char letter) {
  for (const MediaType& media : kMediaTypes)
    if (media.letter == letter) return media;
  throw std::invalid_argument("no media type for this letter");
}

void BindMedia(char letter) {
  // An unknown letter throws here, before CurrentMedia changes.
  const MediaType& media = MediaByLetter(letter);
  CurrentMedia.display_name = media.display_name;
  CurrentMedia.file = media.file;
}

}  // namespace pwk
