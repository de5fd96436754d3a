#include "render/format.h"
