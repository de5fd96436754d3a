#pragma once
// Text forms of packed coordinates, identifiers and fixed-point numbers.
// (Filled in with the formatting functions.)
