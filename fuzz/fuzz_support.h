// fuzz_support.h -- what every loader fuzzer shares: the input written to a
// real file, and run-time errors turned into an exception that ends one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quendal::fuzz {

struct TRunErrorRaised {
  int Code;
};

// Installs the run-time error hook (once) and writes Data to a file in a
// private temporary folder; returns the file's path.
std::string WriteInput(const uint8_t* Data, size_t Size, const char* Name = "input");

// The private temporary folder the inputs are written to.
const std::string& FuzzDir();

}  // namespace quendal::fuzz
