#include "tests/support/byte_writer.h"
