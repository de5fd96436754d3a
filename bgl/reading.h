#pragma once
// How a load reads what the format's two simulator versions did not define.

#include <cstdint>

#include "bgl/format.h"

namespace tarnwick {

struct BglReading {
  // Models of the Prepar3D form "PV20", whose chunks have the layout of "MDLX", are read with its
  // rules. Without, the form is one the walk does not know (kModelVersionOther, -1).
  bool Prepar3dModels = true;
  // A section whose type code the reader does not map stands apart: it is listed among the table's
  // entries, never loaded and never found as a kind, so the file's own airport section keeps its
  // place. Without, such a section has the Airport kind, as in the two versions' reading: the first
  // of them or the airport section stands as the Airport section, and the others are dropped.
  bool UnknownSectionsApart = false;
  // Files of any length the format's 32-bit offsets reach are read (kBglSizeLimit). Without, files
  // of kBglEarlierSizeLimit bytes or more are refused as too large.
  bool AnySize = true;
  // Models of the form "GLTF" are read: the name from their XML, the textures from each LOD's
  // binary glTF (kModelVersionMsfs). Without, the form is one the walk does not know.
  bool GltfModels = true;
  // A load that succeeds also lists the library objects the file places (TNewBGL::PlacedGuids),
  // from the Scenery sections' records whether that kind is loaded or not.
  bool PlacedGuids = false;
};

// The reading of the two simulator versions alone, as earlier releases read every file.
inline constexpr BglReading kEarlierReading{
    .Prepar3dModels = false, .UnknownSectionsApart = false, .AnySize = false, .GltfModels = false};

// The length from which a file is refused as too large.
constexpr int64_t SizeLimitOf(const BglReading& reading) {
  return reading.AnySize ? kBglSizeLimit : kBglEarlierSizeLimit;
}

}  // namespace tarnwick
