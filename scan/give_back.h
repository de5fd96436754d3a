#pragma once
// Empties a container and gives its memory back. Assigning {} does not: it calls the assignment
// from an empty initializer list, which keeps a vector's or a string's capacity.

namespace tarnwick {

template <class Container>
void GiveBack(Container& container) {
  Container().swap(container);
}

}  // namespace tarnwick
