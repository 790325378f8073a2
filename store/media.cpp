#include "store/media.hpp"

#include <stdexcept>

namespace pwk {

const MediaType& MediaByLetter(char letter) {
  for (const MediaType& media : kMediaTypes)
    if (media.letter == letter) return media;
  throw std::invalid_argument("no media type for this letter");
}

void BindMedia(SelectedMedia& media, char letter) {
  const MediaType& row = MediaByLetter(letter);
  media.letter = row.letter;
  media.display_name = row.display_name;
  media.file = row.file;
}

}  // namespace pwk
